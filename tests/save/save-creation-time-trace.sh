#!/usr/bin/env bash
# Traces the file calls of saves over an existing file under Wine and fails unless each new file
# ("~vnk....tmp") is given times (the old file's creation time: FileBasicInformation) on its own
# handle before the rename that gives it the target's name. Linux keeps no creation time that can
# be set, so the file cannot show it afterwards; the call is what a Windows volume would keep.
#   save-creation-time-trace.sh SESSION_DIR WINDOW_TESTS_EXE
set -euo pipefail
session=${1:?usage: save-creation-time-trace.sh SESSION_DIR WINDOW_TESTS_EXE}
tests_exe=${2:?usage: save-creation-time-trace.sh SESSION_DIR WINDOW_TESTS_EXE}
# shellcheck disable=SC1091
source "$session/env"
# Saves over existing files, each of them.
filter=${VORNAK_TIMES_TRACE_FILTER:-ConfigFileTest.ListFromFileIsSavedBackByteForByteOverAnExistingFile:SaveTargetTest.TargetKeepsItsHiddenAndSystemAttributes}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Wine's file channel writes every NtSetInformationFile call (handle, length, class) of every
# process with its process id.
WINEDEBUG=+pid,trace+file timeout 300 wine "$tests_exe" --gtest_filter="$filter" --gtest_brief=1 >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  grep -v ':trace:' "$log" | tail -30 >&2
  echo "save-creation-time-trace: the saves failed (status $status)" >&2
  exit 1
fi

python3 - "$log" <<'PY'
import re, sys
made = {}      # process -> line of the last new file made
calls = {}     # process -> [(line, handle, class)]
renames = []   # (process, line, handle)
set_info = re.compile(r"^([0-9a-f]+):[0-9a-f]+:trace:file:NtSetInformationFile \((0x[0-9a-f]+),[^,]*,[^,]*,0x[0-9a-f]+,(0x[0-9a-f]+)\)")
create = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:file:CreateFileW L".*~vnk[0-9a-f]{8}\.tmp"')
FILE_BASIC_INFORMATION, FILE_RENAME_INFORMATION = 4, 10
for number, line in enumerate(open(sys.argv[1], errors="replace")):
    if m := create.match(line):
        made[m.group(1)] = number
    elif m := set_info.match(line):
        process, handle, kind = m.group(1), m.group(2), int(m.group(3), 16)
        calls.setdefault(process, []).append((number, handle, kind))
        if kind == FILE_RENAME_INFORMATION and process in made:
            renames.append((process, number, handle, made[process]))
if not renames:
    print("save-creation-time-trace: no rename of a new file was seen", file=sys.stderr)
    sys.exit(1)
faults = 0
for process, number, handle, since in renames:
    timed = any(since < n < number and h == handle and k == FILE_BASIC_INFORMATION for n, h, k in calls[process])
    if not timed:
        faults += 1
        print(f"save-creation-time-trace: process {process} renamed its new file (handle {handle}, line {number}) "
              "without giving it the old file's times first", file=sys.stderr)
print(f"save creation times: {len(renames)} saves over existing files, {faults} without the old file's times")
sys.exit(1 if faults else 0)
PY
