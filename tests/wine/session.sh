#!/usr/bin/env bash
# One Wine session for one test run: its own WINEPREFIX, its own Xvfb display and a wineserver
# kept up between the test programs. `session.sh start DIR` leaves DIR/env for wine-exec.sh;
# `session.sh stop DIR` ends exactly the wineserver and Xvfb that start began, and removes the
# prefix (VORNAK_KEEP_WINE_PREFIX=1 keeps it).
# Settings may follow DIR: `session.sh start DIR LOCALE` runs every program of the session under
# that Unix locale (Wine takes the ANSI code page from it), when the machine has it;
# `session.sh start DIR dpi=120` lays the session's windows out at that many dots per inch
# (LogPixels), as a Windows display scaled to 125 % does.
# VORNAK_TEST_DISPLAYS=FIRST-LAST (e.g. 270-289) keeps the session's X display inside that range,
# taking the first free one, for a machine where other runs own other displays; unset, Xvfb takes
# any free display.
set -euo pipefail
usage="usage: session.sh start|stop DIR [LOCALE] [dpi=N]"
cmd=${1:?$usage}
dir=${2:?$usage}
shift 2
session_locale=
session_dpi=
for setting in "$@"; do
  case $setting in
  dpi=*)
    session_dpi=${setting#dpi=}
    if [[ ! $session_dpi =~ ^[1-9][0-9]*$ ]]; then
      echo "session.sh: $setting is no number of dots per inch" >&2
      exit 2
    fi
    ;;
  *) session_locale=$setting ;;
  esac
done

stop_session() {
  if [[ -f $dir/env ]]; then
    # shellcheck disable=SC1091
    source "$dir/env"
    WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$WINEPREFIX wineserver -w 2>/dev/null || true
  fi
  if [[ -f $dir/xvfb.pid ]]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/env"
}

# Starts Xvfb on the display given (none: any free one) and sets `display` once it is ready;
# Xvfb writes the number to the file on fd 9 when it listens. Fails when the server ends first.
start_xvfb() {
  : >"$dir/display"
  Xvfb "$@" -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 1 200); do
    display=$(tr -dc 0-9 <"$dir/display")
    [[ -n $display ]] && return 0
    kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
    sleep 0.05
  done
  kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  rm -f "$dir/xvfb.pid"
  return 1
}

case $cmd in
start)
  mkdir -p "$dir"
  stop_session
  rm -rf "$dir/prefix"
  mkdir -p "$dir/prefix"
  display=
  if [[ -n ${VORNAK_TEST_DISPLAYS:-} ]]; then
    if [[ ! $VORNAK_TEST_DISPLAYS =~ ^([0-9]+)-([0-9]+)$ ]] || ((BASH_REMATCH[1] > BASH_REMATCH[2])); then
      echo "session.sh: VORNAK_TEST_DISPLAYS must be FIRST-LAST, e.g. 270-289, not '$VORNAK_TEST_DISPLAYS'" >&2
      exit 2
    fi
    # A display another server holds makes Xvfb exit at once; then the next one is tried.
    for candidate in $(seq "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"); do
      start_xvfb ":$candidate" && break
    done
  else
    # Xvfb picks a free display itself.
    start_xvfb
  fi
  if [[ -z $display ]]; then
    echo "session.sh: Xvfb did not start${VORNAK_TEST_DISPLAYS:+ on a free display of $VORNAK_TEST_DISPLAYS} (see $dir/xvfb.log)" >&2
    stop_session
    exit 1
  fi
  cat >"$dir/env" <<ENV
export WINEPREFIX='$dir/prefix'
export DISPLAY=':$display'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
ENV
  if [[ -n $session_locale ]]; then
    if locale -a 2>/dev/null | grep -qx "${session_locale%%.*}.utf8"; then
      printf "export LANG='%s'\nexport LC_ALL='%s'\n" "$session_locale" "$session_locale" >>"$dir/env"
    else
      # The tests of this session see that the locale is missing and say they skip.
      echo "session.sh: the locale $session_locale is not on this machine (scripts/install-deps.sh generates it)" >&2
    fi
    echo "export VORNAK_SESSION_LOCALE='$session_locale'" >>"$dir/env"
  fi
  # shellcheck disable=SC1091
  source "$dir/env"
  # A persistent server outlives each test program, so the prefix is set up once per run, as
  # scripts/run.sh sets up the user's.
  wineserver -p >/dev/null 2>&1 </dev/null
  VORNAK_WINEBOOT_LOG=$dir/wineboot.log "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh"
  # Every program of the run opens inside one Wine virtual desktop, which draws window frames
  # (there is no window manager on the Xvfb display) and, unlike `wine explorer /desktop=...`,
  # keeps each program's own exit code. It needs a name of its own: wineboot has already brought
  # up the default desktop without a frame.
  # A program that crashes gets no "Program Error" box, which no one would answer and which would
  # keep the crashed program, and its test, waiting till the test's time is up: Wine's debugger
  # writes the crash and its backtrace to the program's output instead, and the program ends.
  cat >"$dir/desktop.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="VornakTests"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"VornakTests"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  # Written before any program of the session draws, the resolution needs no restart of the server.
  if [[ -n $session_dpi ]]; then
    printf '\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$session_dpi" >>"$dir/desktop.reg"
  fi
  wine regedit /S "$(winepath -w "$dir/desktop.reg")" >>"$dir/wineboot.log" 2>&1
  echo "wine session: prefix $WINEPREFIX, display $DISPLAY${session_dpi:+, $session_dpi DPI}"
  ;;
stop)
  stop_session
  # A prefix holds its own copy of Wine's system files, 1.3 GB, and a run starts a dozen
  # sessions: each goes when its session ends, unless it is asked to stay for a look inside.
  [[ -n ${VORNAK_KEEP_WINE_PREFIX:-} ]] || rm -rf "$dir/prefix"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac
