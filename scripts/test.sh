#!/usr/bin/env bash
# Installs what is missing, builds Vornak four ways and runs every test:
#   native (the window-free code); native under AddressSanitizer and UndefinedBehaviorSanitizer
#   with the file-format fuzzer, once 64-bit and once 32-bit (the program's own word size); and
#   the 32-bit Windows build under Wine in Xvfb.
# The stages do not depend on one another, so they run side by side, each writing its output to
# a log of its own (build/logs/STAGE.log); the summaries follow in the order below, and a failed
# stage's log is printed whole. The script fails when any stage fails.
# Build trees go to $VORNAK_BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
logs=$out/logs

"$root/scripts/install-deps.sh"

# Runs one tree's tests; its summary line goes to the tree's ctest-output.txt.
run_ctest() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee "$1/ctest-output.txt"
}

stage_native() {
  cmake -S "$root" -B "$out/native" -G Ninja -DVORNAK_BENCH=ON >/dev/null
  cmake --build "$out/native" -j "$jobs"
  run_ctest "$out/native"
}

stage_sanitize() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$out/sanitize" -G Ninja \
    -DVORNAK_SANITIZE=ON -DVORNAK_FUZZ=ON -DVORNAK_BENCH=OFF >/dev/null
  cmake --build "$out/sanitize" -j "$jobs"
  run_ctest "$out/sanitize"
}

stage_sanitize32() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$out/sanitize32" -G Ninja \
    -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 \
    -DVORNAK_SANITIZE=ON -DVORNAK_FUZZ=ON -DVORNAK_BENCH=OFF >/dev/null
  cmake --build "$out/sanitize32" -j "$jobs"
  run_ctest "$out/sanitize32"
}

stage_win() {
  cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
  # The Wine sessions' template prefix (tests/wine/session.sh) is made while the build runs; the
  # CTest entry wine_template then finds it ready.
  "$root/tests/wine/session.sh" template "$out/win/wine-template" &
  local template=$!
  cmake --build "$out/win" -j "$jobs"
  wait "$template"
  run_ctest "$out/win"
}

# The second build is from a copy of the checkout, so neither the source nor the build folder
# may reach the package; both take their time stamps from the one commit.
stage_release() {
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
  local first="$out/release-a"
  local copy="$out/release-b/source"
  local second="$out/release-b/build-in-another-folder"
  rm -rf "$copy"
  mkdir -p "$copy"
  tar -C "$root" --exclude=./build --exclude=./.git --exclude=./out -cf - . | tar -C "$copy" -xf -
  "$root/scripts/release.sh" "$first"
  "$copy/scripts/release.sh" "$second"
  local package
  package=$(cd "$first" && echo vornak-*-win32.zip)
  cmp "$first/bin/vornak.exe" "$second/bin/vornak.exe"
  cmp "$first/$package" "$second/$package"
  python3 "$root/tests/release/check_package.py" "$first/$package"
  setup=$(cd "$first" && echo vornak-*-setup.exe)
  cmp "$first/$setup" "$second/$setup"
  python3 "$root/tests/release/check_setup.py" "$first/$setup" "$first/$package"
}

# name, title, and the figures its summary shows (lines the tests print; ctest shows a passing
# test's output only in its log).
stages=(native sanitize sanitize32 win release)
declare -A title=(
  [native]="native build and tests"
  [sanitize]="native tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzer"
  [sanitize32]="the same, built for i386: 32-bit sizes and the file-format fuzzer in the program's word size"
  [win]="32-bit Windows build and tests under Wine"
  [release]="release package and setup: two builds in two folders give the same bytes"
)
declare -A figures=([sanitize]='^[0-9]+-bit fuzz run:' [sanitize32]='^[0-9]+-bit fuzz run:' [win]='^(leak guard|load timing|start timing|\[ load time \]|accessible names|memory over [0-9]+ drops|save kill round|closing with readers)')

mkdir -p "$logs"
declare -A pid
started=$SECONDS
for s in "${stages[@]}"; do
  rm -f "$logs/$s.status" "$out/$s/ctest-output.txt"
  (
    begin=$SECONDS
    # In the background, not in an `||`, so that `set -e` still ends the stage at its first
    # failure. The Windows stage takes longest; the others give way to it.
    (
      [[ $s == win ]] || renice -n 5 "$BASHPID" >/dev/null
      "stage_$s"
    ) >"$logs/$s.log" 2>&1 &
    status=0
    wait $! || status=$?
    echo "$status $((SECONDS - begin))" >"$logs/$s.status"
  ) &
  pid[$s]=$!
done
# Stages left running when the script is stopped are stopped with it.
trap 'kill "${pid[@]}" 2>/dev/null || true' INT TERM

passed=0
failed=0
failed_stages=()
for s in "${stages[@]}"; do
  wait "${pid[$s]}" || true
  status=1
  seconds=?
  [[ -f $logs/$s.status ]] && read -r status seconds <"$logs/$s.status"
  printf '\n=== %s (%s s)\n' "${title[$s]}" "$seconds"
  if ((status != 0)); then
    cat "$logs/$s.log"
    echo "=== FAILED (exit $status): ${title[$s]}; its log is $logs/$s.log"
    failed_stages+=("$s")
  fi
  summary=
  if [[ -f $out/$s/ctest-output.txt ]]; then
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$out/$s/ctest-output.txt" | tail -n 1 || true)
  fi
  if [[ -n $summary ]]; then
    echo "$summary"
    failures=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed=$((passed + total - failures))
    failed=$((failed + failures))
  fi
  if [[ -n ${figures[$s]:-} && $status -eq 0 ]]; then
    grep -h -E "${figures[$s]}" "$out/$s/Testing/Temporary/LastTest.log" 2>/dev/null || true
  fi
done
echo
echo "all stages side by side: $((SECONDS - started)) s"

# Every CTest test of the four trees.
echo "tests: $passed passed, $failed failed"
if ((${#failed_stages[@]} > 0)); then
  echo "failed stages: ${failed_stages[*]}" >&2
  exit 1
fi
