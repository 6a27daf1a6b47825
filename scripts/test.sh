#!/usr/bin/env bash
# Installs what is missing, builds Vornak three ways and runs every test:
#   native (the window-free code), native under AddressSanitizer and UndefinedBehaviorSanitizer
#   (with the file-format fuzzer), and the 32-bit Windows build under Wine in Xvfb.
# Build trees go to $VORNAK_BUILD_DIR (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/install-deps.sh"

step() { printf '\n=== %s\n' "$*"; }

step "native build and tests"
cmake -S "$root" -B "$out/native" -G Ninja -DVORNAK_BENCH=ON >/dev/null
cmake --build "$out/native" -j "$jobs"
ctest --test-dir "$out/native" --output-on-failure -j "$jobs"

step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzer"
CC=clang CXX=clang++ cmake -S "$root" -B "$out/sanitize" -G Ninja \
  -DVORNAK_SANITIZE=ON -DVORNAK_FUZZ=ON -DVORNAK_BENCH=OFF >/dev/null
cmake --build "$out/sanitize" -j "$jobs"
ctest --test-dir "$out/sanitize" --output-on-failure -j "$jobs"

step "32-bit Windows build and tests under Wine"
cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$out/win" -j "$jobs"
ctest --test-dir "$out/win" --output-on-failure -j "$jobs"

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
