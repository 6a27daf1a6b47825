#!/usr/bin/env bash
# A bounded fuzz run on a few worker processes, then the number of inputs they ran.
# Usage: fuzz_run.sh FUZZER NAME SCRATCH SECONDS SEED_FOLDER...
# New inputs go to SCRATCH/new, a crashing input to SCRATCH/ (crash-*). VORNAK_FUZZ_WORKERS
# sets the number of workers (default: the CPU count, at most 4).
set -euo pipefail
fuzzer=$1 name=$2 scratch=$3 seconds=$4
shift 4
if [[ -n ${VORNAK_FUZZ_WORKERS:-} ]]; then
  workers=$VORNAK_FUZZ_WORKERS
else
  workers=$(nproc 2>/dev/null || echo 1)
  ((workers <= 4)) || workers=4
fi

mkdir -p "$scratch/new"
log=$scratch/run.log
status=0
"$fuzzer" -fork="$workers" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "$scratch/new" "$@" >"$log" 2>&1 || status=$?

# The fork loop prints no final statistics of its own; its last progress line ("#N: cov: ...")
# holds the executions of every worker together.
executions=$(sed -n 's/^#\([0-9][0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
if ((status != 0)); then
  tail -n 60 "$log"
  echo "fuzz_run.sh: $fuzzer failed ($status) after ${executions:-0} executions; inputs in $scratch/" >&2
  exit "$status"
fi
if [[ -z $executions ]]; then
  tail -n 20 "$log"
  echo "fuzz_run.sh: no progress line in the fuzzer's output" >&2
  exit 1
fi
grep -E '^INFO: (exiting|fuzzed for)' "$log" || true
echo "$name fuzz run: $executions executions in $seconds s on $workers workers"
