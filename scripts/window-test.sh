#!/usr/bin/env bash
# Runs window tests alone, in a Wine session of their own:
#   scripts/window-test.sh [--file-limit KIB] FILTER [GOOGLETEST ARGS...]
# FILTER is a GoogleTest filter, e.g. 'DiceRowsTest.*' or 'ConfigFileTest.SaveWrites*'.
# --file-limit runs them under a file-size limit, as the full-disk test needs (4 KiB in CTest).
# Configures and builds the Windows tree ($VORNAK_BUILD_DIR/win, default build/win) when needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
usage="usage: window-test.sh [--file-limit KIB] FILTER [GOOGLETEST ARGS...]"

file_limit=
if [[ ${1:-} == --file-limit ]]; then
  file_limit=${2:?$usage}
  shift 2
fi
filter=${1:?$usage}
shift

"$root/scripts/install-deps.sh"
if [[ ! -f $out/win/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
fi
cmake --build "$out/win" --target window_tests

# A session folder of its own, so a CTest run in the same tree keeps its session.
mkdir -p "$out/win"
session=$(mktemp -d "$out/win/window-test-session.XXXXXX")
stop_session() {
  "$root/tests/wine/session.sh" stop "$session" || true
  rm -rf "$session"
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"$root/tests/wine/session.sh" start "$session"

tests_exe="$out/win/bin/window_tests.exe"
status=0
if [[ -n $file_limit ]]; then
  "$root/tests/wine/wine-exec-file-limit.sh" "$session" "$file_limit" "$tests_exe" --gtest_filter="$filter" "$@" || status=$?
else
  "$root/tests/wine/wine-exec.sh" "$session" "$tests_exe" --gtest_filter="$filter" "$@" || status=$?
fi
exit "$status"
