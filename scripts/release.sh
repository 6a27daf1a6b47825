#!/usr/bin/env bash
# Builds the release: the package vornak-<version>-win32.zip (vornak.exe, README.md, LICENSE and
# the file format description) and beside it the per-user setup vornak-<version>-setup.exe
# (installer/vornak.nsi, carrying the same vornak.exe, README.md and LICENSE). The same commit
# gives the same bytes of both in any folder.
#   scripts/release.sh [BUILD_DIR]    (default: release/ under $VORNAK_BUILD_DIR, itself build/)
# The version is the project() VERSION in CMakeLists.txt, which also feeds the version resource.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VORNAK_BUILD_DIR:-$root/build}
dir=${1:-$out/release}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNAK_REPRODUCIBLE=ON
            -DVORNAK_TESTS=OFF -DVORNAK_BENCH=OFF)
case "$(uname -s)" in
MINGW*|MSYS*|CYGWIN*) ;;
*)
  "$root/scripts/install-deps.sh"
  cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake")
  ;;
esac

# Every time stamp in the package is the commit's.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || [[ -z $SOURCE_DATE_EPOCH ]]; then
    echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH to the release's time in seconds" >&2
    exit 1
  fi
  if [[ -n $(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null) ]]; then
    echo "release.sh: note: the checkout has uncommitted changes; the package holds them" >&2
  fi
fi
export SOURCE_DATE_EPOCH

cmake -S "$root" -B "$dir" "${cmake_args[@]}" >/dev/null
cmake --build "$dir" --target vornak

version=$(sed -n 's/^#define VORNAK_VERSION_TEXT "\(.*\)"$/\1/p' "$dir/res/vornak_version.h")
if [[ -z $version ]]; then
  echo "release.sh: no version in $dir/res/vornak_version.h" >&2
  exit 1
fi
exe="$dir/bin/vornak.exe"
zip="$dir/vornak-$version-win32.zip"
rm -f "$dir"/vornak-*-win32.zip
python3 "$root/scripts/release-zip.py" "$zip" \
  "vornak.exe=$exe" \
  "README.md=$root/README.md" \
  "LICENSE=$root/LICENSE" \
  "docs/file-format.md=$root/docs/file-format.md" \
  "docs/main-window.png=$root/docs/main-window.png"

# makensis stores no file dates (SetDateSave off) and no paths of the building machine.
setup="$dir/vornak-$version-setup.exe"
rm -f "$dir"/vornak-*-setup.exe
makensis -V2 "-DVERSION=$version" "-DEXE=$exe" "-DREADME=$root/README.md" "-DLICENSE=$root/LICENSE" \
  "-DICON=$root/res/vornak.ico" "-DOUTFILE=$setup" "$root/installer/vornak.nsi"

describe() { printf '%-28s %9d bytes  SHA-256 %s\n' "$(basename "$1")" "$(wc -c <"$1")" "$(sha256sum "$1" | cut -d' ' -f1)"; }
echo "release package: $zip"
echo "release setup:   $setup"
describe "$zip"
describe "$setup"
describe "$exe"
