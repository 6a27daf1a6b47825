#!/usr/bin/env bash
# Installs what is missing, builds the Windows program and starts it (under Wine, unless this
# is Windows itself). The build tree goes to $VORNAK_BUILD_DIR (default: build/ in the checkout).
#   scripts/run.sh [FILE]    FILE: a .dcf file to open at start, a Linux or a Windows path
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}

case "$(uname -s)" in
MINGW*|MSYS*|CYGWIN*)
  cmake -S "$root" -B "$out/windows" -DVORNAK_TESTS=OFF -DVORNAK_BENCH=OFF
  cmake --build "$out/windows" --target vornak
  exec "$out/windows/bin/vornak.exe" "$@"
  ;;
esac

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$out/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$out/win" --target vornak
exe="$out/win/bin/vornak.exe"
echo "built $exe"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display to show the window on (DISPLAY is not set)." >&2
  echo "Run this from a desktop session, or start it under a virtual one: xvfb-run scripts/run.sh" >&2
  exit 1
fi
# Vornak's own prefix, unless the user names one: either gets Wine's MS Sans Serif, Tahoma and
# Marlett where they are missing, and nothing else is changed.
export WINEPREFIX=${WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/vornak/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
"$root/scripts/wine-prefix.sh"
# The program takes a Windows path: a Linux one becomes its drive Z: name (winepath leaves a
# Windows path as it is). Further arguments the program ignores.
file=()
if [[ -n ${1:-} ]]; then
  file=("$(winepath -w "$1" 2>/dev/null)")
fi
exec wine "$exe" ${file[@]+"${file[@]}"}
