# Stub stages for tests/testcmd/stages_test.sh: sourced by scripts/test.sh in place of its own
# (VORNAK_TEST_STAGES names this file), one case at a time ($VORNAK_STUB_CASE). Each is a stage
# that runs a small CTest tree ("tests") and one that runs no tests, as the release stage
# ("package"); the case decides what goes wrong in them.
stages=(tests package)
tested_stages=(tests)
declare -A title=([tests]="stub stage with tests" [package]="stub release stage")
declare -A figures=([tests]='^stub figure:')

# A CTest tree in $out/tests without a build: its CTestTestfile.cmake, one test per argument
# (a command: true, false).
make_ctest_tree() {
  mkdir -p "$out/tests"
  : >"$out/tests/CTestTestfile.cmake"
  local n=0 command
  for command in "$@"; do
    n=$((n + 1))
    echo "add_test(stub_$n \"sh\" \"-c\" \"echo stub figure: $n; $command\")" >>"$out/tests/CTestTestfile.cmake"
  done
}

stage_tests() {
  case $VORNAK_STUB_CASE in
  failing_test) make_ctest_tree true false ;;
  no_tests) make_ctest_tree ;;
  failed_build)
    make_ctest_tree true true
    # A compiler that fails, and then tests of an older build that pass.
    sh -c 'echo "stub.cpp:1: error: expected ;" >&2; exit 1'
    ;;
  *) make_ctest_tree true true ;;
  esac
  run_ctest "$out/tests"
}

stage_package() {
  if [[ $VORNAK_STUB_CASE == failing_pipe ]]; then
    # A step that fails with its output piped to a log of its own.
    sh -c 'echo "packing"; exit 3' | tee "$out/package-step.log"
  fi
  if [[ $VORNAK_STUB_CASE == failed_release ]]; then
    # Two builds that differ, and then a step that passes.
    printf 'first' >"$out/first.zip"
    printf 'second' >"$out/second.zip"
    cmp "$out/first.zip" "$out/second.zip"
  fi
  echo "package checked"
}
