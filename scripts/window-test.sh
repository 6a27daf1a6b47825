#!/usr/bin/env bash
# Runs window tests alone, in a Wine session of their own:
#   scripts/window-test.sh [--keep-session] [--file-limit KIB] FILTER [GOOGLETEST ARGS...]
#   scripts/window-test.sh --stop-session
# FILTER is a GoogleTest filter, e.g. 'DiceRowsTest.*' or 'ConfigFileTest.SaveWrites*'; a
# parameterised suite's name has its prefix: 'Dialogs/ModalDialogTest.*'.
# --file-limit runs them under a file-size limit, as the full-disk test needs (4 KiB in CTest).
# Each run starts a fresh session and stops it at the end (about 10 s of the run). With
# --keep-session the run uses the kept session ($VORNAK_BUILD_DIR/win/window-test-session),
# starting it when it is not running (with a program that keeps its desktop up between runs),
# and leaves it running for the next such run; --stop-session stops it.
# Configures and builds the Windows tree ($VORNAK_BUILD_DIR/win, default build/win) when needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
usage="usage: window-test.sh [--keep-session] [--file-limit KIB] FILTER [GOOGLETEST ARGS...] | --stop-session"
kept="$out/win/window-test-session"

keep=0
file_limit=
while [[ ${1:-} == --* ]]; do
  case $1 in
  --keep-session) keep=1; shift ;;
  --stop-session) "$root/tests/wine/session.sh" stop "$kept"; exit 0 ;;
  --file-limit) file_limit=${2:?$usage}; shift 2 ;;
  *) break ;;
  esac
done
filter=${1:?$usage}
shift

"$root/scripts/install-deps.sh"
if [[ ! -f $out/win/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
fi
cmake --build "$out/win" --target window_test_programs

mkdir -p "$out/win"
if ((keep)); then
  session=$kept
  # A kept session runs while its env file and its X server are there.
  if [[ ! -f $session/env || ! -f $session/xvfb.pid ]] || ! kill -0 "$(cat "$session/xvfb.pid")" 2>/dev/null; then
    "$root/tests/wine/session.sh" start "$session"
    # Wine ends the session's desktop seconds after its last program, and the next run's first
    # test would bring it up again (half a second, now and then ten): a program of the session
    # brings it up now and keeps it up until the session stops. It makes its mark once it is up.
    mark=$session/desktop-up
    rm -f "$mark"
    (
      # shellcheck disable=SC1091
      source "$session/env"
      exec wine "$out/win/bin/session_keeper.exe" "$(winepath -w "$mark")" </dev/null >/dev/null 2>&1
    ) &
    for _ in $(seq 1 600); do
      [[ -e $mark ]] && break
      sleep 0.05
    done
    [[ -e $mark ]] || echo "window-test.sh: the session's desktop did not come up within 30 s; the tests bring it up" >&2
  fi
else
  # A session folder of its own, so a CTest run in the same tree keeps its session.
  session=$(mktemp -d "$out/win/window-test-session.XXXXXX")
  stop_session() {
    "$root/tests/wine/session.sh" stop "$session" || true
    rm -rf "$session"
  }
  trap stop_session EXIT
  "$root/tests/wine/session.sh" start "$session"
fi
trap 'exit 130' INT
trap 'exit 143' TERM

tests_exe="$out/win/bin/window_tests.exe"
status=0
if [[ -n $file_limit ]]; then
  "$root/tests/wine/wine-exec-file-limit.sh" "$session" "$file_limit" "$tests_exe" --gtest_filter="$filter" "$@" || status=$?
else
  "$root/tests/wine/wine-exec.sh" "$session" "$tests_exe" --gtest_filter="$filter" "$@" || status=$?
fi
exit "$status"
