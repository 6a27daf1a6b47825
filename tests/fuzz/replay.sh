#!/usr/bin/env bash
# Runs every file in the given folders once through a libFuzzer target, without fuzzing.
# Usage: replay.sh FUZZER FOLDER...
set -euo pipefail
fuzzer=$1
shift
mapfile -d '' inputs < <(find "$@" -type f ! -name '.*' -print0 | sort -z)
if ((${#inputs[@]} == 0)); then
  echo "replay.sh: no inputs in $*" >&2
  exit 1
fi
exec "$fuzzer" "${inputs[@]}"
