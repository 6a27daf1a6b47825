#!/usr/bin/env bash
# Watches the system calls of saves under Wine and fails unless, for each new file, its bytes
# were flushed (fsync or fdatasync) before the rename that gives them the target's name (a crash
# just after a save must not leave the name on bytes that never reached the disk), and nothing
# removed or renamed the old file away between the new file's making and that rename (the name
# must hold the old file or the new one at every instant, so that a kill cannot lose both).
#   save-syscall-trace.sh SESSION_DIR WINDOW_TESTS_EXE
# The program (vornak.exe under the window tests) flushes; the Wine server does the rename, so
# both are traced, with the path of every file descriptor (-y) and times to order them.
set -euo pipefail
session=${1:?usage: save-syscall-trace.sh SESSION_DIR WINDOW_TESTS_EXE}
tests_exe=${2:?usage: save-syscall-trace.sh SESSION_DIR WINDOW_TESTS_EXE}
if ! command -v strace >/dev/null 2>&1; then
  echo "skipped: strace is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
# shellcheck disable=SC1091
source "$session/env"
# Saves, each of a new file and over an existing one.
filter=${VORNAK_FLUSH_TRACE_FILTER:-ConfigFileTest.SaveWritesTheListInAddOrderAndLoadBringsItBack:ConfigFileTest.ListFromFileIsSavedBackByteForByteOverAnExistingFile}

# The session's server runs in a folder named after the prefix's device and inode.
server_folder=$(stat -c '%d %i' "$WINEPREFIX" | awk '{ printf "server-%x-%x", $1, $2 }')
server=
for proc in /proc/[0-9]*; do
  if [[ $(readlink "$proc/cwd" 2>/dev/null) == */"$server_folder" && $(cat "$proc/comm" 2>/dev/null) == wineserver* ]]; then
    server=${proc#/proc/}
  fi
done
if [[ -z $server ]]; then
  echo "save-syscall-trace: no wineserver runs for $WINEPREFIX" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
calls=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,openat
strace -qq -f -y -ttt -e trace=$calls -o "$logs/server" -p "$server" &
server_trace=$!
# strace has attached once it has written its first line or the server made a call; a short
# bounded wait for the attach to show in the server's status.
for _ in $(seq 1 100); do
  grep -q "^TracerPid:[[:space:]]*[1-9]" "/proc/$server/status" && break
  sleep 0.05
done
status=0
timeout 300 strace -qq -f -y -ttt -e trace=$calls -o "$logs/program" wine "$tests_exe" --gtest_filter="$filter" \
  --gtest_brief=1 || status=$?
kill "$server_trace" 2>/dev/null || true
wait "$server_trace" 2>/dev/null || true
if [[ $status -ne 0 ]]; then
  echo "save-syscall-trace: the saves failed (status $status)" >&2
  exit 1
fi

# Each rename of a new file ("~vnk....tmp") onto a name needs a flush of that file before it, and
# no unlink or rename of that name between the new file's making and it.
python3 - "$logs/program" "$logs/server" <<'PY'
import re, sys
events = []
base = lambda path: path.rsplit("/", 1)[-1]
for path in sys.argv[1:]:
    for line in open(path, errors="replace"):
        m = re.match(r"\s*\d+\s+(\d+\.\d+)\s+(\w+)\((.*)", line)
        if not m:
            continue
        time, call, rest = float(m.group(1)), m.group(2), m.group(3)
        if "unfinished" in line and call not in ("fsync", "fdatasync"):
            continue
        names = [base(n) for n in re.findall(r'"([^"]*)"', rest)]
        done = re.search(r"= 0$", rest.rstrip()) is not None
        if call in ("fsync", "fdatasync"):
            file = re.search(r"<([^>]*)>", rest)
            if file and "~vnk" in file.group(1):
                events.append((time, "flush", base(file.group(1))))
        elif call == "openat" and "O_CREAT" in rest and names and names[-1].startswith("~vnk"):
            events.append((time, "make", names[-1]))
        elif call.startswith("rename") and len(names) == 2 and done:
            if names[0].startswith("~vnk"):
                events.append((time, "rename", names[0], names[1]))
            else:
                events.append((time, "away", names[0]))
        elif call.startswith("unlink") and names and done:
            events.append((time, "away", names[-1]))
events.sort()
made, flushed, renames, faults = {}, set(), 0, []
for event in events:
    kind = event[1]
    if kind == "make":
        made[event[2]] = event[0]
    elif kind == "flush":
        flushed.add(event[2])
    elif kind == "rename":
        renames += 1
        temporary, target = event[2], event[3]
        if temporary not in flushed:
            faults.append(f"{temporary} was renamed to {target} with no fsync or fdatasync of it before")
        start = made.get(temporary, event[0])
        for other in events:
            if other[1] == "away" and other[2] == target and start <= other[0] <= event[0]:
                faults.append(f"{target} was removed or renamed away before {temporary} took its name")
                break
if renames == 0:
    print("save-syscall-trace: no rename of a new file onto its name was seen", file=sys.stderr)
    sys.exit(1)
for fault in faults:
    print("save-syscall-trace: " + fault, file=sys.stderr)
print(f"save system calls: {renames} saves, {len(faults)} faults")
sys.exit(1 if faults else 0)
PY
