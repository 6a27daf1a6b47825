#!/usr/bin/env bash
# One Wine session for one test run: its own WINEPREFIX, its own Xvfb display and a wineserver
# kept up between the test programs. `session.sh start DIR` leaves DIR/env for wine-exec.sh;
# `session.sh stop DIR` ends exactly the wineserver and Xvfb that start began, and removes the
# prefix (VORNAK_KEEP_WINE_PREFIX=1 keeps it).
# Settings may follow DIR: `session.sh start DIR LOCALE` runs every program of the session under
# that Unix locale (Wine takes the ANSI code page from it), when the machine has it;
# `session.sh start DIR dpi=120` lays the session's windows out at that many dots per inch
# (LogPixels), as a Windows display scaled to 125 % does; `session.sh start DIR priority` runs
# the session ahead of the machine's other work, where the user may raise priorities (root), and
# on the CPUs that VORNAK_PRIORITY_CPUS lists (a taskset list, e.g. 11-14), when it is set.
# VORNAK_TEST_DISPLAYS=FIRST-LAST (e.g. 270-289) keeps the session's X display inside that range,
# taking the first free one, for a machine where other runs own other displays; unset, Xvfb takes
# any free display.
#
# The sessions of a build tree share one template prefix, made once by wineboot (about 10 s) in
# the folder beside theirs, wine-template ($VORNAK_WINE_TEMPLATE names another): a session's
# prefix is the template's files hard-linked (1.3 GB of Wine's system files, which no session
# writes) and its own copies of what Wine writes (the registry, dosdevices, the user profile),
# so a session starts in about a second and costs a few MB of disk. `session.sh template DIR`
# makes the template DIR, or leaves it when it is up to date; `session.sh check-template DIR`
# fails when a file the sessions share differs from what it was made with.
set -euo pipefail
usage="usage: session.sh start|stop DIR [LOCALE] [dpi=N] [priority] | template|check-template DIR"
# The niceness of a session started with `priority`.
kSessionPriorityNice=-10
cmd=${1:?$usage}
dir=${2:?$usage}
shift 2
session_locale=
session_dpi=
session_priority=
session_cpus=
for setting in "$@"; do
  case $setting in
  dpi=*)
    session_dpi=${setting#dpi=}
    if [[ ! $session_dpi =~ ^[1-9][0-9]*$ ]]; then
      echo "session.sh: $setting is no number of dots per inch" >&2
      exit 2
    fi
    ;;
  priority) session_priority=1 ;;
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

# What a session writes, relative to the prefix: these are its own copies, the rest is linked.
# The wineserver writes the registry files by renaming a new file over them, which would leave a
# link alone too; win.ini and system.ini are rewritten in place. The file `wineserver` names the
# server's folder in /tmp; each session's server makes its own.
own_paths=(system.reg user.reg userdef.reg .update-timestamp dosdevices drive_c/users drive_c/ProgramData
           drive_c/windows/win.ini drive_c/windows/system.ini drive_c/windows/temp drive_c/windows/logs)

# The files a session links, one per line, from the prefix folder.
shared_files() {
  local prune=()
  for path in "${own_paths[@]}"; do prune+=(-path "./$path" -prune -o); done
  (cd "$1" && find . "${prune[@]}" -type f -print | LC_ALL=C sort)
}

# Their checksums, in the order of shared_files, computed on every core.
shared_checksums() {
  shared_files "$1" | (cd "$1" && tr '\n' '\0' | xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -n 64 sha256sum) |
    LC_ALL=C sort -k 2
}

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix_script=$script_dir/../../scripts/wine-prefix.sh

# What a template is made from: Wine itself (a newer Wine updates a prefix in place, through the
# links, so it needs a new template) and the scripts that make it.
template_key() {
  local wine_share
  wine_share=$(dirname "$(readlink -f "$(command -v wine)")")/../share/wine
  printf '%s\n' "$(wine --version)" "$(stat -c '%s %Y' "$wine_share/wine.inf" 2>/dev/null || true)" \
    "$(cat "$prefix_script" "${BASH_SOURCE[0]}" | sha256sum)"
}

# Makes the template in $1 unless it is there and up to date. A lock beside it keeps two makers
# apart, and a session from copying a template half made or half removed.
make_template() {
  local template=$1
  mkdir -p "$(dirname "$template")"
  exec 8>"$template.lock"
  flock -x 8
  local key
  key=$(template_key)
  if [[ -f $template/key && $(<"$template/key") == "$key" ]]; then
    exec 8>&-
    return 0
  fi
  local made=$template.new
  rm -rf "$made"
  mkdir -p "$made/prefix"
  # Every program of a session opens inside one Wine virtual desktop, which draws window frames
  # (there is no window manager on the Xvfb display) and, unlike `wine explorer /desktop=...`,
  # keeps each program's own exit code. It needs a name of its own, apart from the default
  # desktop, which has no frame.
  # A program that crashes gets no "Program Error" box, which no one would answer and which would
  # keep the crashed program, and its test, waiting till the test's time is up: Wine's debugger
  # writes the crash and its backtrace to the program's output instead, and the program ends.
  cat >"$made/sessions.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="VornakTests"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"VornakTests"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  if ! (
    # Without HOME, wineboot makes the profile's Desktop, Documents and the rest folders of the
    # prefix instead of links into a home that every session would then share.
    unset HOME DISPLAY LANG LC_ALL
    export WINEPREFIX=$made/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    VORNAK_WINEBOOT_LOG=$made/wineboot.log "$prefix_script"
    wine regedit /S "$(winepath -w "$made/sessions.reg" 2>>"$made/wineboot.log")" >>"$made/wineboot.log" 2>&1
    # The server writes the registry files when it ends.
    wineserver -w
  ); then
    echo "session.sh: making the template prefix $made/prefix failed (see $made/wineboot.log)" >&2
    exit 1
  fi
  rm -f "$made/prefix/wineserver"
  # Only the owner may write the shared files, through any link (root still can: the checksums
  # below tell then). For the owner, a write through a link would land in every session.
  shared_files "$made/prefix" | (cd "$made/prefix" && tr '\n' '\0' | xargs -0 chmod a-w)
  shared_checksums "$made/prefix" >"$made/shared.sha256"
  printf '%s\n' "$key" >"$made/key"
  rm -rf "$template"
  mv "$made" "$template"
  exec 8>&-
}

# The session's prefix in $1 from the template $2: links to the shared files, copies of the rest.
copy_template() {
  local prefix=$1 template=$2
  exec 8>"$template.lock"
  flock -s 8
  cp -al "$template/prefix" "$prefix"
  for path in "${own_paths[@]}"; do
    rm -rf "${prefix:?}/$path"
    if [[ -e $template/prefix/$path || -L $template/prefix/$path ]]; then
      cp -a "$template/prefix/$path" "$prefix/$path"
    fi
  done
  # Closed, so that no server or X server of the session keeps the lock file open.
  exec 8>&-
}

check_template() {
  local template=$1
  if [[ ! -f $template/shared.sha256 ]]; then
    echo "session.sh: no template in $template" >&2
    exit 1
  fi
  local now
  now=$(shared_checksums "$template/prefix")
  if ! diff <(printf '%s\n' "$now") "$template/shared.sha256" >"$template/changed.diff"; then
    echo "session.sh: files of the template that every session links were written to:" >&2
    grep '^>' "$template/changed.diff" | sed 's/^> [0-9a-f]*  \./  /' >&2
    exit 1
  fi
  local files links
  files=$(wc -l <"$template/shared.sha256")
  links=$(shared_files "$template/prefix" | (cd "$template/prefix" && tr '\n' '\0' | xargs -0 stat -c %h) |
    sort -n | tail -n 1)
  echo "wine template: the $files files the sessions share are as made (now $links links at most)"
}

case $cmd in
start)
  mkdir -p "$dir"
  # Wine takes only an absolute WINEPREFIX.
  dir=$(cd "$dir" && pwd)
  stop_session
  if [[ -n $session_priority ]]; then
    # Its X server, wineserver and programs (which all inherit this) go before the other
    # sessions' when the cores are all busy. Only root may raise a priority; elsewhere the
    # session just runs at the usual one.
    renice -n "$kSessionPriorityNice" -p $$ >/dev/null 2>&1 || session_priority=
    # And on the CPUs the test command keeps for it (VORNAK_PRIORITY_CPUS, scripts/test.sh),
    # which the rest of the run leaves alone.
    if [[ -n ${VORNAK_PRIORITY_CPUS:-} ]] && taskset -p -c "$VORNAK_PRIORITY_CPUS" $$ >/dev/null 2>&1; then
      session_cpus=$VORNAK_PRIORITY_CPUS
    fi
  fi
  rm -rf "$dir/prefix"
  template=${VORNAK_WINE_TEMPLATE:-$(dirname "$dir")/wine-template}
  make_template "$template"
  copy_template "$dir/prefix" "$template"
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
  [[ -z $session_priority ]] || echo "export VORNAK_SESSION_NICE='$kSessionPriorityNice'" >>"$dir/env"
  [[ -z $session_cpus ]] || echo "export VORNAK_SESSION_CPUS='$session_cpus'" >>"$dir/env"
  # shellcheck disable=SC1091
  source "$dir/env"
  # A persistent server outlives each test program.
  wineserver -p >/dev/null 2>&1 </dev/null
  # The session's own settings, imported by a program of its own before any test's: that also
  # brings up the session's display devices (keys under HKLM\Hardware, which live as long as the
  # server), which the first test's program would otherwise be seen to add to the registry.
  # Written before any program of the session draws, the resolution needs no restart of the server.
  printf 'REGEDIT4\n' >"$dir/session.reg"
  if [[ -n $session_dpi ]]; then
    printf '\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$session_dpi" >>"$dir/session.reg"
  fi
  # The first program of a session starts Wine's services, which keep its output for as long as the
  # session lives: here the log's, never the output of the test that starts the session.
  wine regedit /S "$(winepath -w "$dir/session.reg" 2>>"$dir/wineboot.log")" >>"$dir/wineboot.log" 2>&1
  echo "wine session: prefix $WINEPREFIX, display $DISPLAY${session_dpi:+, $session_dpi DPI}"
  ;;
stop)
  stop_session
  # What the prefix holds of its own goes when its session ends (the template's files stay with
  # it), unless it is asked to stay for a look inside.
  [[ -n ${VORNAK_KEEP_WINE_PREFIX:-} ]] || rm -rf "$dir/prefix"
  ;;
template)
  mkdir -p "$dir"
  make_template "$(cd "$dir" && pwd)"
  ;;
check-template)
  check_template "$dir"
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac
