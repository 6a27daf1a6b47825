#!/usr/bin/env bash
# Installs what is missing, builds Vornak four ways and runs every test:
#   native (the window-free code); native under AddressSanitizer and UndefinedBehaviorSanitizer
#   with the file-format fuzzer, once 64-bit and once 32-bit (the program's own word size); and
#   the 32-bit Windows build under Wine in Xvfb.
# Build trees go to $VORNAK_BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/install-deps.sh"

step() { printf '\n=== %s\n' "$*"; }
# Lines of figures the tests print (ctest shows a passing test's output only in its log).
figures() { grep -h -E "$2" "$1/Testing/Temporary/LastTest.log" || true; }
# Runs one tree's tests and adds its counts to the totals printed at the end.
passed=0
failed=0
run_ctest() {
  local tree=$1 summary
  ctest --test-dir "$tree" --output-on-failure -j "$jobs" | tee "$tree/ctest-output.txt"
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$tree/ctest-output.txt" | tail -n 1)
  local failures total
  failures=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((passed + total - failures))
  failed=$((failed + failures))
}

step "native build and tests"
cmake -S "$root" -B "$out/native" -G Ninja -DVORNAK_BENCH=ON >/dev/null
cmake --build "$out/native" -j "$jobs"
run_ctest "$out/native"

step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzer"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/sanitize" -G Ninja \
  -DVORNAK_SANITIZE=ON -DVORNAK_FUZZ=ON -DVORNAK_BENCH=OFF >/dev/null
cmake --build "$out/sanitize" -j "$jobs"
run_ctest "$out/sanitize"
figures "$out/sanitize" '^[0-9]+-bit fuzz run:'

step "the same, built for i386: 32-bit sizes and the file-format fuzzer in the program's word size"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/sanitize32" -G Ninja \
  -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 \
  -DVORNAK_SANITIZE=ON -DVORNAK_FUZZ=ON -DVORNAK_BENCH=OFF >/dev/null
cmake --build "$out/sanitize32" -j "$jobs"
run_ctest "$out/sanitize32"
figures "$out/sanitize32" '^[0-9]+-bit fuzz run:'

step "32-bit Windows build and tests under Wine"
cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$out/win" -j "$jobs"
run_ctest "$out/win"
figures "$out/win" '^leak guard:'
figures "$out/win" '^(load timing|accessible names):'

step "release package: two builds in two folders give the same bytes"
# The second build is from a copy of the checkout, so neither the source nor the build folder
# may reach the package; both take their time stamps from the one commit.
(
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
  first="$out/release-a"
  copy="$out/release-b/source"
  second="$out/release-b/build-in-another-folder"
  rm -rf "$copy"
  mkdir -p "$copy"
  tar -C "$root" --exclude=./build --exclude=./.git --exclude=./out -cf - . | tar -C "$copy" -xf -
  "$root/scripts/release.sh" "$first"
  "$copy/scripts/release.sh" "$second"
  package=$(cd "$first" && echo vornak-*-win32.zip)
  cmp "$first/bin/vornak.exe" "$second/bin/vornak.exe"
  cmp "$first/$package" "$second/$package"
  python3 "$root/tests/release/check_package.py" "$first/$package"
)

# Every CTest test of the four trees (a failure has stopped the script before this line).
echo "tests: $passed passed, $failed failed"
