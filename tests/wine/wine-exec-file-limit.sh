#!/usr/bin/env bash
# Runs one Windows program like wine-exec.sh, but under a file-size limit, so that the program and
# every process it starts fail each write past KIB KiB as on a full disk:
#   wine-exec-file-limit.sh SESSION_DIR KIB PROGRAM [ARGS]
# The session's wineserver already runs outside the limit, so Wine itself keeps working.
set -euo pipefail
dir=${1:?usage: wine-exec-file-limit.sh SESSION_DIR KIB PROGRAM [ARGS]}
kib=${2:?usage: wine-exec-file-limit.sh SESSION_DIR KIB PROGRAM [ARGS]}
shift 2
# A write past the limit then fails with an error instead of killing the writer.
trap '' XFSZ
ulimit -f "$kib"
# Tells the test program that the limit is in force and how large it is.
export VORNAK_FILE_SIZE_LIMIT_KIB=$kib
exec "$(dirname "$0")/wine-exec.sh" "$dir" "$@"
