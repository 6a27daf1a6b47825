# The test command's way of running stages side by side and joining them, sourced by
# scripts/test.sh (and run on stub stages by tests/testcmd/stages_test.sh, first in every run).
# The caller runs under `set -euo pipefail`, which the stages inherit (a step that fails, also
# inside a pipe, ends its stage), sets $out (build trees), $logs, $jobs, defines stage_NAME for
# each stage and the tables below, then calls run_stages:
#   stages=(NAME...)        in the order their summaries are printed
#   tested_stages=(NAME...) those that run a CTest tree ($out/NAME, through run_ctest)
#   title[NAME]             what the stage does
#   figures[NAME]           an extended regex: lines of the tree's LastTest.log its summary shows
# A stage passes only when every sign agrees: its shell ended with 0, it reached the line after
# its body, and for a tested stage CTest itself exited 0 with a summary of no failed test out of
# at least one. So no single lost status (a `|| true`, a pipe, a count) can make it pass.
# run_stages returns non-zero when any stage did not pass.

# Runs one tree's tests. Its output goes to the stage's log and to the tree's ctest-output.txt,
# which CTest writes itself (no pipe to lose its status); its exit code to the tree's ctest-exit.
run_ctest() {
  local code=0
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --output-log "$1/ctest-output.txt" || code=$?
  echo "$code" >"$1/ctest-exit"
  return "$code"
}

# Starts stage $1 in the background; its status goes to $logs/NAME.status ("EXIT SECONDS") and,
# when its body ran to the end, $logs/NAME.done.
start_stage() {
  local s=$1
  rm -f "$logs/$s.status" "$logs/$s.done" "$out/$s/ctest-output.txt" "$out/$s/ctest-exit"
  (
    begin=$SECONDS
    # In the background, not in an `||`, so that `set -e` still ends the stage at its first
    # failure. The Windows stage takes longest; the others give way to it.
    (
      [[ $s == win ]] || renice -n 5 "$BASHPID" >/dev/null
      "stage_$s"
      echo "$s ran to its end" >"$logs/$s.done"
    ) >"$logs/$s.log" 2>&1 &
    status=0
    wait $! || status=$?
    echo "$status $((SECONDS - begin))" >"$logs/$s.status"
  ) &
  stage_pid[$s]=$!
}

# Whether stage $1 runs a CTest tree.
is_tested_stage() {
  local t
  for t in "${tested_stages[@]}"; do [[ $t == "$1" ]] && return 0; done
  return 1
}

# Waits for stage $1 and prints its summary; adds its tests to passed_tests and failed_tests and
# returns non-zero, after its whole log, when it did not pass.
join_stage() {
  local s=$1 status=1 seconds=? code=none summary= failures=0 total=0
  local why=()
  wait "${stage_pid[$s]}" || true # what the stage did is in its files, checked below
  [[ -f $logs/$s.status ]] && read -r status seconds <"$logs/$s.status"
  [[ $status == 0 ]] || why+=("exit $status")
  [[ -f $logs/$s.done ]] || why+=("its body did not run to its end")
  if [[ -f $out/$s/ctest-output.txt ]]; then
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$out/$s/ctest-output.txt" | tail -n 1 || true)
  fi
  if [[ -n $summary ]]; then
    failures=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed_tests=$((passed_tests + total - failures))
    failed_tests=$((failed_tests + failures))
  fi
  if is_tested_stage "$s"; then
    [[ -f $out/$s/ctest-exit ]] && read -r code <"$out/$s/ctest-exit"
    [[ $code == 0 ]] || why+=("CTest exit $code")
    [[ -n $summary ]] || why+=("no CTest summary")
    ((failures == 0)) || why+=("$failures tests failed")
    ((total > 0)) || why+=("no tests ran")
  fi
  printf '\n=== %s (%s s)\n' "${title[$s]}" "$seconds"
  if ((${#why[@]} > 0)); then
    cat "$logs/$s.log"
    [[ -z $summary ]] || echo "$summary"
    local reasons
    reasons=$(printf '%s; ' "${why[@]}")
    echo "=== FAILED (${reasons%; }): ${title[$s]}; its log is $logs/$s.log"
    return 1
  fi
  [[ -z $summary ]] || echo "$summary"
  if [[ -n ${figures[$s]:-} ]]; then
    grep -h -E "${figures[$s]}" "$out/$s/Testing/Temporary/LastTest.log" 2>/dev/null || true
  fi
  return 0
}

# Runs every stage of `stages` side by side, then prints their summaries in order and the totals.
# Returns 0 only when each stage passed and no test failed.
run_stages() {
  declare -gA stage_pid=()
  passed_tests=0
  failed_tests=0
  local s started=$SECONDS passed_stages=0
  local failed_stages=()
  mkdir -p "$logs"
  for s in "${stages[@]}"; do start_stage "$s"; done
  # Stages left running when the script is stopped are stopped with it.
  trap 'kill "${stage_pid[@]}" 2>/dev/null || true' INT TERM
  for s in "${stages[@]}"; do
    if join_stage "$s"; then
      passed_stages=$((passed_stages + 1))
    else
      failed_stages+=("$s")
    fi
  done
  echo
  echo "all stages side by side: $((SECONDS - started)) s"
  # Every CTest test of the trees.
  echo "tests: $passed_tests passed, $failed_tests failed"
  if ((${#failed_stages[@]} > 0 || failed_tests > 0 || passed_stages != ${#stages[@]})); then
    echo "failed stages: ${failed_stages[*]:-none, but $failed_tests tests failed}" >&2
    return 1
  fi
  return 0
}
