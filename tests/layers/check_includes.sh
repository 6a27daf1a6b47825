#!/usr/bin/env bash
# The includes run one way only: app/ -> dice/, config/ -> ui/ -> res/ and the window-free core,
# and text/ lies beneath all of it.
# (That the core needs no <windows.h> the native build itself shows: it compiles it without one.)
#   check_includes.sh SOURCE_ROOT
set -euo pipefail
cd "${1:?usage: check_includes.sh SOURCE_ROOT}"

failed=0
# refuse WHAT FOLDERS... -- PATTERN: no file in FOLDERS may include a header matching PATTERN.
refuse() {
  local what=$1 pattern=$2
  shift 2
  local hits
  hits=$(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)" -r "$@" --include='*.h' --include='*.cpp' || true)
  if [[ -n $hits ]]; then
    echo "$what:"
    echo "$hits"
    failed=1
  fi
}

refuse "only app/ includes app/" 'app/' dice config ui res
refuse "ui/ includes no window code of dice/ or config/" 'dice/dice_rows|config/config_(window|combo_fill)|config/file_' ui
refuse "the dice rows include nothing of config/" 'config/' dice
refuse "text/ includes nothing of the program's code" 'app/|ui/|dice/|config/|res/' text
refuse "res/ includes nothing of the program's code" 'app/|ui/|dice/|config/' res

if [[ $failed -ne 0 ]]; then
  echo "check_includes: the layers above are crossed upward"
  exit 1
fi
echo "check_includes: every include runs downward"
