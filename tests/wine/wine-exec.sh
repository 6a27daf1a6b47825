#!/usr/bin/env bash
# Runs one Windows program inside the test run's Wine session: wine-exec.sh SESSION_DIR PROGRAM [ARGS]
set -euo pipefail
dir=${1:?usage: wine-exec.sh SESSION_DIR PROGRAM [ARGS]}
shift
if [[ ! -f $dir/env ]]; then
  echo "wine-exec.sh: no Wine session in $dir (start it with tests/wine/session.sh start)" >&2
  exit 1
fi
# shellcheck disable=SC1091
source "$dir/env"
exec wine "$@"
