#!/usr/bin/env bash
# The test command's own test: runs scripts/test.sh, with its way of running and joining stages
# (scripts/stages.sh) as it is, on stub stages (stub_stages.sh) in a scratch build folder, once
# per case, and fails unless each case ends as it should: its exit status and the lines of its
# summary. A lost stage status, a failing CTest run hidden by a pipe, or an exit decided by the
# failed-test count alone makes a case that must fail pass, and fails this.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornak-stages-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# case | how it must end (pass or fail) | lines its output must hold, separated by " // ". A failed
# stage's line names every sign that told of its failure, so each sign is checked on its own.
cases=(
  "pass|pass|tests: 2 passed, 0 failed // 100% tests passed, 0 tests failed out of 2 // stub figure: 1"
  "failing_test|fail|tests: 1 passed, 1 failed // failed stages: tests\
 // === FAILED (exit 8; its body did not run to its end; CTest exit 8; 1 tests failed): stub stage with tests; its log is LOGS/tests.log"
  "failed_build|fail|tests: 0 passed, 0 failed // failed stages: tests\
 // === FAILED (exit 1; its body did not run to its end; CTest exit none; no CTest summary; no tests ran): stub stage with tests; its log is LOGS/tests.log"
  "failed_release|fail|tests: 2 passed, 0 failed // failed stages: package\
 // === FAILED (exit 1; its body did not run to its end): stub release stage; its log is LOGS/package.log"
  "failing_pipe|fail|tests: 2 passed, 0 failed // failed stages: package\
 // === FAILED (exit 3; its body did not run to its end): stub release stage; its log is LOGS/package.log"
  "no_tests|fail|failed stages: tests\
 // === FAILED (exit 8; its body did not run to its end; CTest exit 8; no CTest summary; no tests ran): stub stage with tests; its log is LOGS/tests.log"
)

wrong=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name expected lines <<<"$entry"
  output="$scratch/$name.out"
  status=0
  VORNAK_TEST_STAGES="$here/stub_stages.sh" VORNAK_STUB_CASE=$name VORNAK_BUILD_DIR="$scratch/$name" \
    "$root/scripts/test.sh" >"$output" 2>&1 || status=$?
  problems=()
  if [[ $expected == pass && $status -ne 0 ]]; then problems+=("exited $status, should pass"); fi
  if [[ $expected == fail && $status -eq 0 ]]; then problems+=("exited 0, should fail"); fi
  wanted=()
  while [[ $lines == *" // "* ]]; do
    wanted+=("${lines%% // *}")
    lines=${lines#* // }
  done
  wanted+=("$lines")
  for line in "${wanted[@]}"; do
    line=${line//LOGS/$scratch/$name/logs}
    grep -qxF -- "$line" "$output" || problems+=("no line \"$line\"")
  done
  if ((${#problems[@]} > 0)); then
    wrong=$((wrong + 1))
    echo "test command self-test: case $name: $(printf '%s; ' "${problems[@]}")its output:"
    sed 's/^/    /' "$output"
  fi
done
if ((wrong > 0)); then
  echo "test command self-test: $wrong of ${#cases[@]} cases did not end as they should" >&2
  exit 1
fi
echo "test command self-test: ${#cases[@]} cases of stub stages each ended as they should"
