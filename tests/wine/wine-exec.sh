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
# A session for a locale that the machine lacks runs nothing; 77 tells CTest the test was skipped.
if [[ -n ${VORNAK_SESSION_LOCALE:-} && ${LANG:-} != "$VORNAK_SESSION_LOCALE" ]]; then
  echo "skipped: the locale $VORNAK_SESSION_LOCALE is not on this machine (scripts/install-deps.sh generates it)"
  exit 77
fi
exec wine "$@"
