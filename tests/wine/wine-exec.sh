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
# A session started with priority runs its programs with it too, on its CPUs.
[[ -z ${VORNAK_SESSION_NICE:-} ]] || renice -n "$VORNAK_SESSION_NICE" -p $$ >/dev/null 2>&1 || true
[[ -z ${VORNAK_SESSION_CPUS:-} ]] || taskset -p -c "$VORNAK_SESSION_CPUS" $$ >/dev/null 2>&1 || true
# A session for a locale that the machine lacks runs nothing; 77 tells CTest the test was skipped.
if [[ -n ${VORNAK_SESSION_LOCALE:-} && ${LANG:-} != "$VORNAK_SESSION_LOCALE" ]]; then
  echo "skipped: the locale $VORNAK_SESSION_LOCALE is not on this machine (scripts/install-deps.sh generates it)"
  exit 77
fi
# The first program of a session that makes a window starts the session's desktop
# (explorer.exe), which keeps that program's output descriptors for as long as it lives: until
# the last program of the session ends. Were they CTest's pipe, CTest would wait for the desktop
# and count its whole life against that test. So the program writes into a FIFO of its own, which
# a reader copies out; once the program has ended, an end mark written after its output tells the
# reader it has everything, whoever still holds the FIFO open. Wine's processes ignore SIGPIPE,
# so a later write by the desktop just fails. (A FIFO is no file: a file-size limit of
# wine-exec-file-limit.sh does not cut the output.)
fifo=$(mktemp -u "$dir/output.XXXXXX")
mkfifo "$fifo"
end_mark="--- end of output $$ $RANDOM ---"
# The mark ends the last line; a last line the program left open keeps its text.
sed -u -n "/${end_mark}\$/{s/${end_mark}\$//;/./p;q};p" <"$fifo" &
reader=$!
exec 3>"$fifo"
rm -f "$fifo"
# VORNAK_WINE_STDERR=FILE sends the program's standard error to the end of FILE instead: Wine's
# debug channels write there, for the program and for every program it starts (a child inherits
# it, whatever standard error it is given), for a test that reads Wine's traces.
if [[ -n ${VORNAK_WINE_STDERR:-} ]]; then
  wine "$@" >&3 2>>"$VORNAK_WINE_STDERR" &
else
  wine "$@" >&3 2>&3 &
fi
program=$!
trap 'kill "$program" 2>/dev/null || true' INT TERM
status=0
wait "$program" || status=$?
printf '%s\n' "$end_mark" >&3
exec 3>&-
wait "$reader" || true
exit "$status"
