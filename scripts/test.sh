#!/usr/bin/env bash
# Installs what is missing, builds Vornak four ways and runs every test:
#   native (the window-free code); native under AddressSanitizer and UndefinedBehaviorSanitizer
#   with the file-format fuzzer, once 64-bit and once 32-bit (the program's own word size); and
#   the 32-bit Windows build under Wine in Xvfb.
# The stages do not depend on one another, so they run side by side, each writing its output to
# a log of its own (build/logs/STAGE.log); the summaries follow in the order below, and a failed
# stage's log is printed whole. The script fails when any stage fails (scripts/stages.sh runs and
# joins them; tests/testcmd/stages_test.sh checks that on stub stages first).
# Build trees go to $VORNAK_BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
logs=$out/logs

source "$root/scripts/stages.sh"

if [[ -z ${VORNAK_TEST_STAGES:-} ]]; then
  "$root/scripts/install-deps.sh"
  # First the way the stages are run and joined, on stub stages: a slip in it fails here.
  "$root/tests/testcmd/stages_test.sh"
  # And the check that every window test ran once, on small trees of reports.
  python3 "$root/tests/testcmd/check_window_cases_test.py"
fi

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
  rm -rf "$out/win/window-cases"
  run_ctest "$out/win"
  python3 "$root/tests/window/check_window_cases.py" "$out/win"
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
tested_stages=(native sanitize sanitize32 win)
declare -A title=(
  [native]="native build and tests"
  [sanitize]="native tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzer"
  [sanitize32]="the same, built for i386: 32-bit sizes and the file-format fuzzer in the program's word size"
  [win]="32-bit Windows build and tests under Wine"
  [release]="release package and setup: two builds in two folders give the same bytes"
)
declare -A figures=([sanitize]='^[0-9]+-bit fuzz run:' [sanitize32]='^[0-9]+-bit fuzz run:' [win]='^(leak guard|load timing|start timing|\[ load time \]|accessible names|memory over [0-9]+ drops|save kill round|closing with readers|planting:)')

# The session of the fresh-object guard (started with `priority`, tests/wine/session.sh) runs on
# CPUs of its own, which every stage leaves to it: its 20,000 reads are calls between processes,
# one after another, which take twice as long on cores that the rest of the run keeps busy,
# however low that work's priority, and under Wine the program's memory figure follows how many
# of COM's threads a busy machine lays over one another. Four CPUs, on a machine of eight or more.
reserve_guard_cpus() {
  local split
  split=$(python3 -c 'import os
cpus = sorted(os.sched_getaffinity(0))
if len(cpus) >= 8: print(",".join(map(str, cpus[-4:])), ",".join(map(str, cpus[:-4])))')
  [[ -n $split ]] || return 0
  # Where the run may not choose its CPUs, it shares them all, as before.
  taskset -p -c "${split#* }" $$ >/dev/null 2>&1 || return 0
  export VORNAK_PRIORITY_CPUS=${split% *}
}
[[ -n ${VORNAK_TEST_STAGES:-} ]] || reserve_guard_cpus

# The self-test's stub stages in place of these.
[[ -z ${VORNAK_TEST_STAGES:-} ]] || source "$VORNAK_TEST_STAGES"
run_stages
