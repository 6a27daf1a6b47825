#!/usr/bin/env bash
# The per-user setup under Wine, in the fresh prefix of its own session, in one of three parts
# that run side by side:
#   installer_test.sh lifecycle|claims|folders SESSION_DIR INSTALLER_CHECKS OLD_SETUP NEW_SETUP SOURCE_DIR
# lifecycle: silent install of OLD_SETUP (1.0.0), traced for its call telling the shell that file
#   types changed; its keys and files; a .dcf opened by the shell; while Vornak runs (opened by
#   the shell, or started from the installed folder by its path), a silent and an interactive
#   upgrade to NEW_SETUP (1.0.1) and a silent and an interactive uninstall refused, with nothing
#   changed; the upgrade; OLD_SETUP refused over it, silently and interactively; the same
#   version again repairing; the silent uninstall, after which the prefix is as before.
# claims and folders: installs on profiles that already hold something, each compared with the
#   snapshot taken before it. claims: another program's claim on .dcf (the user's before the
#   install, one taken after it, the machine's). folders: a chosen folder holding the player's
#   own files (and the player's own Start menu Vornak.lnk; the interactive setup says where
#   Vornak goes instead), a chosen folder whose Vornak folder holds files too (refused), a
#   Programs folder that existed (removed from by the interactive uninstall, cancelled once
#   first), and a nested chosen folder with a space and a letter beyond ASCII, then with a
#   file of the player's saved in it.
# Every key checked comes from the setup; the script writes only what stands for Windows itself,
# for the other program and for the player.
set -euo pipefail
usage="usage: installer_test.sh lifecycle|claims|folders SESSION_DIR INSTALLER_CHECKS OLD_SETUP NEW_SETUP SOURCE_DIR"
test_part=${1:?$usage}
session=${2:?$usage}
checks=${3:?$usage}
old_setup=${4:?$usage}
new_setup=${5:?$usage}
source_dir=${6:?$usage}
[[ $test_part == lifecycle || $test_part == claims || $test_part == folders ]] || { echo "$usage" >&2; exit 2; }
started=$SECONDS

# shellcheck disable=SC1091
source "$session/env"
# No menu entries, icons or file types in the Linux home: winemenubuilder is off and the home is
# a scratch one (Wine's profile folders link into it).
export HOME=$session-home
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# A program the test leaves running when it fails would hold the test's output open; the end
# of the test ends every process of its session.
trap 'wineserver -k 2>/dev/null || true' EXIT
work=$session/installer-test-$test_part
rm -rf "$work"
mkdir -p "$work"

fail() { echo "installer test ($test_part): $*" >&2; exit 1; }
step() { echo "--- $*"; }
# The Windows profile of the session's user, as Wine names it.
profile=$(winepath -u "$(wine cmd /c echo %USERPROFILE% | tr -d '\r')")
profile=${profile%/}
user=$(basename "$profile")
install_dir=$profile/AppData/Local/Programs/Vornak
start_menu=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
[[ -d $profile ]] || fail "no profile folder $profile"

check() {  # check FILTER [NAME=VALUE...]: one test of installer_checks, with its settings
  local filter=$1
  shift
  env "$@" wine "$checks" --gtest_brief=1 "--gtest_filter=$filter" || fail "the check $filter failed"
}

# The prefix as text, for comparing: every path under drive_c (with a checksum for every file
# outside Wine's own folders), and HKCU and HKLM exported, one value a line.
registry_text() {
  local file=$work/export-$1.reg
  rm -f "$file"
  wine regedit /E "$(winepath -w "$file")" "$1" || fail "regedit could not export $1"
  # UTF-16 with CRLF; a long value goes on over lines that end in a backslash.
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | awk '{ if (sub(/\\$/, "")) { line = line $0; next }
                                                         print line $0; line = "" }' | sed 's/^  *//' |
    ignored=$wine_own_keys awk 'BEGIN { n = split(ENVIRON["ignored"], prefixes, "|") }
      /^\[/ { skip = 0; for (i = 1; i <= n; i++) if (index($0, "[" prefixes[i]) == 1) skip = 1 }
      !skip'
}
# Wine rewrites its devices', display's and network cards' keys whenever a desktop or a device
# comes up, and keeps system parameters a program changes for the session under its own key;
# they are no key of a program's.
wine_own_keys='HKEY_CURRENT_USER\Software\Wine\Temporary System Parameters\|HKEY_LOCAL_MACHINE\HARDWARE\|HKEY_LOCAL_MACHINE\System\CurrentControlSet\Enum\'
wine_own_keys+='|HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\'
wine_own_keys+='|HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\NetworkCards\'
for key in Class DeviceClasses Video ServiceCurrent; do
  wine_own_keys+="|HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\$key"
done
snapshot() {
  # HKLM takes longest to export (most of it is Wine's own classes), so it goes on beside the rest.
  registry_text HKEY_LOCAL_MACHINE >"$work/$1.hklm" &
  local hklm=$!
  (cd "$WINEPREFIX/drive_c" && find . -printf '%y %p\n' | LC_ALL=C sort) >"$work/$1.files"
  (cd "$WINEPREFIX/drive_c" &&
    find . \( -path ./windows -o -path './Program Files' -o -path './Program Files (x86)' \) -prune -o -type f -print0 |
    LC_ALL=C sort -z | xargs -0 -r sha256sum) >"$work/$1.sums"
  registry_text HKEY_CURRENT_USER >"$work/$1.hkcu"
  wait "$hklm" || fail "the snapshot $1 could not export HKLM"
}
# Lines in snapshot B's PART that snapshot A's lacks ("+ ") or that only A has ("- ").
changes() {
  diff "$work/$1.$3" "$work/$2.$3" | sed -n 's/^> /+ /p; s/^< /- /p' || true
}
same() {  # same A B WHAT [IGNORED]: the snapshots do not differ at all, but for lines matching IGNORED
  local part differences=
  for part in files sums hkcu hklm; do
    differences+=$(changes "$1" "$2" "$part" | grep -v -E "${4:-^$}" || true)
  done
  [[ -z $differences ]] || fail "$3 changed the prefix:"$'\n'"$differences"
}
kept() {  # kept A B WHAT: nothing snapshot A holds is changed or gone in B (B may hold more)
  local part differences=
  for part in files sums hkcu hklm; do
    differences+=$(changes "$1" "$2" "$part" | grep '^- ' || true)
  done
  [[ -z $differences ]] || fail "$3 changed or removed what was there before:"$'\n'"$differences"
}
# After an uninstall: exactly as before the install, every file's bytes too, but for what the
# uninstaller leaves for Windows to remove at its next start: its own file in TEMP (it cannot
# delete the file it runs from) and the entry asking for that.
same_after_uninstall() {
  local differences
  differences=$(changes "$1" "$2" files | grep -v -E "^\+ [df] \./users/$user/Temp/ns[0-9A-Za-z]*\.tmp(/Un\.exe)?$" || true)
  differences+=$(changes "$1" "$2" sums | grep -v -E "  \./users/$user/Temp/ns[0-9A-Za-z]*\.tmp/Un\.exe$" || true)
  differences+=$(changes "$1" "$2" hkcu)
  differences+=$(changes "$1" "$2" hklm | grep -v -E '^[+-] "PendingFileRenameOperations"=' || true)
  [[ -z $differences ]] || fail "the uninstall left the prefix changed:"$'\n'"$differences"
}
run_silent() {  # run_silent EXPECTED_CODE PROGRAM [ARGS...]
  local expected=$1 code=0
  shift
  wine "$@" || code=$?
  [[ $code == "$expected" ]] || fail "$(basename "$1") $* ended with $code, not $expected"
}
# A setup with a folder of its own choosing, as typed at a command prompt (/D= unquoted, last).
run_setup_in() {  # run_setup_in EXPECTED_CODE SETUP WINDOWS_FOLDER
  check 'CommandLine.*' "VORNAK_COMMAND_LINE=\"$(winepath -w "$2")\" /S /D=$3" "VORNAK_EXIT_CODE=$1"
}
uninstall() {  # uninstall [LINUX_FOLDER]
  run_silent 0 "${1:-$install_dir}/uninstall.exe" /S
  # It returns once the uninstaller has; that one goes on to remove uninstall.exe and the folders.
  check 'Uninstaller.*'
}
# The trace of the shell's own calls that a program run under it made (WINEDEBUG=trace+shell).
expect_shell_told() {  # expect_shell_told TRACE WHAT
  grep -q '^[0-9a-f]*:trace:shell:SHChangeNotify (0x08000000,' "$1" ||
    fail "$2 did not tell the shell that file types changed (no SHChangeNotify(SHCNE_ASSOCCHANGED) in $1)"
}

# A Windows profile always has these keys; Wine's fresh prefix lacks them until someone writes
# beneath. Made here, they count as there before the install.
wine reg add 'HKCU\Software\Classes' /f >/dev/null
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null

lifecycle() {
  snapshot before
  step "silent install of $(basename "$old_setup"), traced"
  code=0
  WINEDEBUG=-all,trace+shell wine "$old_setup" /S 2>"$work/install-trace.txt" || code=$?
  [[ $code == 0 ]] || fail "$(basename "$old_setup") /S ended with $code, not 0"
  expect_shell_told "$work/install-trace.txt" "the install"
  snapshot installed
  # Nothing beyond the profile and HKCU: every new path is in the profile, HKLM is as it was.
  outside=$(changes before installed files | grep -v -E "^\+ [df] \./users/$user/" || true)
  [[ -z $outside ]] || fail "the install changed files outside the profile:"$'\n'"$outside"
  [[ -z $(changes before installed hklm) ]] || fail "the install wrote to HKLM:"$'\n'"$(changes before installed hklm)"
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.0 VORNAK_INSTALLED_EXE=vornak-pattern-init.exe
  for file in README.md LICENSE; do
    cmp "$source_dir/$file" "$install_dir/$file" || fail "the installed $file is not the release's"
  done
  [[ $(find "$install_dir" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ') == "LICENSE README.md uninstall.exe vornak.exe " ]] ||
    fail "the install folder holds: $(ls -A "$install_dir")"

  step "a .dcf opened by the shell"
  # A stand-in for Windows' merged view of the classes: Windows reads HKCU\Software\Classes
  # before HKLM's, but Wine 8's ShellExecute reads HKLM's only. So the classes the setup wrote to
  # HKCU are copied, as they are, into HKLM, and removed from there after this step.
  for key in .dcf Vornak.Configuration; do
    export_file=$work/stand-in-$key.reg
    wine reg export "HKCU\\Software\\Classes\\$key" "$(winepath -w "$export_file")" /y >/dev/null ||
      fail "the install made no HKCU\\Software\\Classes\\$key"
    iconv -f UTF-16 -t UTF-8 "$export_file" | sed 's/^\[HKEY_CURRENT_USER\\/[HKEY_LOCAL_MACHINE\\/' |
      iconv -f UTF-8 -t UTF-16 >"$export_file.hklm"
    wine reg import "$(winepath -w "$export_file.hklm")" >/dev/null 2>&1 || fail "reg import of the stand-in failed"
  done
  documents=$work/documents
  mkdir -p "$documents"
  check 'ShellOpen.DocumentOpens*' "VORNAK_DOCUMENT_FOLDER=$(winepath -w "$documents")"

  step "upgrades and uninstalls refused while the Vornak the shell opened runs"
  snapshot running
  run_silent 2 "$new_setup" /S
  snapshot refused_silent
  same running refused_silent "the refused silent upgrade"
  check 'InteractiveSetup.AsksToCloseRunningVornak' VORNAK_INSTALLED_VERSION=1.0.1 "VORNAK_SETUP=$(winepath -w "$new_setup")"
  snapshot refused_interactive
  same running refused_interactive "the refused interactive upgrade"
  run_silent 2 "$install_dir/uninstall.exe" /S
  check 'Uninstaller.*'
  snapshot refused_uninstall
  same running refused_uninstall "the refused silent uninstall"
  check 'InteractiveUninstall.AsksToCloseRunningVornak' VORNAK_INSTALLED_VERSION=1.0.0
  check 'Uninstaller.*'
  snapshot refused_interactive_uninstall
  same running refused_interactive_uninstall "the refused interactive uninstall"
  check 'ShellOpen.OpenedVornakCloses'
  for key in .dcf Vornak.Configuration; do
    wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null
  done

  step "uninstall refused while a Vornak started from the installed folder by its Linux path runs"
  # Wine names it Z:\...\vornak.exe: another name for the same file.
  wine "$install_dir/vornak.exe" </dev/null >/dev/null 2>&1 &
  check 'RunningVornak.*'
  snapshot running_by_path
  run_silent 2 "$install_dir/uninstall.exe" /S
  check 'Uninstaller.*'
  snapshot refused_by_path
  same running_by_path refused_by_path "the silent uninstall while Vornak runs by its path"
  check 'ShellOpen.OpenedVornakCloses'
  wait

  step "silent upgrade to $(basename "$new_setup")"
  run_silent 0 "$new_setup" /S
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe
  snapshot newer

  step "the older $(basename "$old_setup") over the newer install"
  run_silent 3 "$old_setup" /S
  snapshot older_refused
  same newer older_refused "the older silent setup"
  for answer in no yes; do
    check 'InteractiveSetup.OlderSetup*' VORNAK_INSTALLED_VERSION=1.0.0 VORNAK_NEWER_VERSION=1.0.1 \
      "VORNAK_SETUP=$(winepath -w "$old_setup")" VORNAK_ANSWER=$answer
    snapshot older_answered_$answer
    same newer older_answered_$answer "the older interactive setup, answered $answer and left"
  done

  step "the same version again repairs"
  rm "$install_dir/README.md"
  run_silent 0 "$new_setup" /S
  snapshot repaired
  # The shortcut is made anew, and a shell link holds the times of the file it points to.
  same newer repaired "the repair" '/Start Menu/Programs/Vornak\.lnk$'
  cmp "$source_dir/README.md" "$install_dir/README.md" || fail "the repair did not put README.md back"

  step "silent uninstall, traced"
  code=0
  WINEDEBUG=-all,trace+shell wine "$install_dir/uninstall.exe" /S 2>"$work/uninstall-trace.txt" || code=$?
  [[ $code == 0 ]] || fail "uninstall.exe /S ended with $code, not 0"
  check 'Uninstaller.*'
  expect_shell_told "$work/uninstall-trace.txt" "the uninstall"
  snapshot uninstalled
  same_after_uninstall before uninstalled
}

claims() {
  step "another program's default for .dcf, there before the install"
  wine reg add 'HKCU\Software\Classes\Other.Document' /ve /d 'Other document' /f >/dev/null
  wine reg add 'HKCU\Software\Classes\.dcf' /ve /d Other.Document /f >/dev/null
  wine reg add 'HKCU\Software\Classes\.dcf\OpenWithProgids' /v Other.Document /d '' /f >/dev/null
  snapshot claimed_before
  run_silent 0 "$new_setup" /S
  snapshot claimed_installed
  kept claimed_before claimed_installed "the install beside another program's claim"
  # Vornak is offered under Open with, the default stays the other program's.
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe VORNAK_DCF_DEFAULT=Other.Document
  uninstall
  snapshot claimed_uninstalled
  same_after_uninstall claimed_before claimed_uninstalled

  step "another program's claim on .dcf taken after the install"
  # Another program registers its type for .dcf before Vornak is installed, and takes .dcf's
  # default after.
  wine reg delete 'HKCU\Software\Classes\.dcf' /ve /f >/dev/null
  snapshot other_before
  run_silent 0 "$new_setup" /S
  wine reg add 'HKCU\Software\Classes\.dcf' /ve /d Other.Document /f >/dev/null
  uninstall
  snapshot other_uninstalled
  sed -n '/^\[HKEY_CURRENT_USER\\Software\\Classes\\.dcf\]$/,/^$/p' "$work/other_uninstalled.hkcu" |
    grep -qxF '@="Other.Document"' || fail "the uninstall removed the other program's default for .dcf"
  # With the other program's default taken away again, all is as before the install: its type and
  # its OpenWithProgids value are still there, Vornak's are gone.
  wine reg delete 'HKCU\Software\Classes\.dcf' /ve /f >/dev/null
  snapshot other_restored
  same_after_uninstall other_before other_restored
  wine reg delete 'HKCU\Software\Classes\.dcf' /f >/dev/null
  wine reg delete 'HKCU\Software\Classes\Other.Document' /f >/dev/null

  step "another program's default for .dcf for the whole machine"
  wine reg add 'HKLM\Software\Classes\Other.Document' /ve /d 'Other document' /f >/dev/null
  wine reg add 'HKLM\Software\Classes\.dcf' /ve /d Other.Document /f >/dev/null
  snapshot machine_before
  run_silent 0 "$new_setup" /S
  snapshot machine_installed
  kept machine_before machine_installed "the install beside another program's claim for the machine"
  # A default of the user's own would take the machine's place for this user.
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe VORNAK_DCF_DEFAULT=none
  uninstall
  snapshot machine_uninstalled
  same_after_uninstall machine_before machine_uninstalled
  wine reg delete 'HKLM\Software\Classes\.dcf' /f >/dev/null
  wine reg delete 'HKLM\Software\Classes\Other.Document' /f >/dev/null
}

folders() {
  step "a chosen folder holding the player's own files"
  tools=$WINEPREFIX/drive_c/Tools
  mkdir -p "$tools" "$start_menu"
  echo "my own notes" >"$tools/README.md"
  echo "my own licence" >"$tools/LICENSE"
  echo "not a program of Vornak's" >"$tools/other.exe"
  # The player's own shortcut, to a Vornak unpacked from the zip.
  echo "the player's own shortcut" >"$start_menu/Vornak.lnk"
  snapshot tools_before
  check 'InteractiveSetup.TakenFolder*' VORNAK_INSTALLED_VERSION=1.0.1 "VORNAK_SETUP=$(winepath -w "$new_setup")" \
    'VORNAK_INSTALL_FOLDER=C:\Tools'
  snapshot tools_asked
  same tools_before tools_asked "the interactive setup left on its folder page"
  run_setup_in 0 "$new_setup" 'C:\Tools'
  snapshot tools_installed
  kept tools_before tools_installed "the install in a folder holding the player's files"
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe \
    'VORNAK_INSTALL_FOLDER=C:\Tools\Vornak' VORNAK_OWN_SHORTCUT=no
  uninstall "$tools/Vornak"
  snapshot tools_uninstalled
  same_after_uninstall tools_before tools_uninstalled

  step "a chosen folder whose Vornak folder holds files too"
  mkdir -p "$tools/Vornak"
  echo "my own notes" >"$tools/Vornak/notes.txt"
  snapshot taken_before
  run_setup_in 4 "$new_setup" 'C:\Tools'
  snapshot taken_refused
  same taken_before taken_refused "the refused install in a folder that is taken"
  rm -r "$tools" "$start_menu/Vornak.lnk"

  step "a Programs folder that existed, and the interactive uninstall"
  mkdir -p "$profile/AppData/Local/Programs"
  snapshot programs_before
  run_silent 0 "$new_setup" /S
  snapshot programs_installed
  check 'InteractiveUninstall.ConfirmedOrCancelled' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_ANSWER=cancel
  check 'Uninstaller.*'
  snapshot programs_cancelled
  same programs_installed programs_cancelled "the cancelled interactive uninstall"
  check 'InteractiveUninstall.ConfirmedOrCancelled' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_ANSWER=uninstall
  check 'Uninstaller.*'
  snapshot programs_uninstalled
  same_after_uninstall programs_before programs_uninstalled
  rmdir "$profile/AppData/Local/Programs"

  step "a nested chosen folder"
  nested='C:\Mes Jeux\Dés Vornak'
  snapshot nested_before
  run_setup_in 0 "$new_setup" "$nested"
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe "VORNAK_INSTALL_FOLDER=$nested"
  uninstall "$(winepath -u "$nested")"
  snapshot nested_uninstalled
  same_after_uninstall nested_before nested_uninstalled

  step "a file of the player's saved in the install folder"
  run_setup_in 0 "$new_setup" "$nested"
  nested_dir=$(winepath -u "$nested")
  echo "a party of the player's" >"$nested_dir/party.dcf"
  # The same version again, into the folder it is installed in: in place, the file left alone.
  run_setup_in 0 "$new_setup" "$nested"
  check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe "VORNAK_INSTALL_FOLDER=$nested"
  cmp <(echo "a party of the player's") "$nested_dir/party.dcf" || fail "the repair changed the player's party.dcf"
  uninstall "$nested_dir"
  snapshot party_uninstalled
  # All is as before the install but the player's file, and the folders it is in.
  left=$(changes nested_before party_uninstalled files | grep -v -E "^\+ [df] \./users/$user/Temp/ns[0-9A-Za-z]*\.tmp(/Un\.exe)?$" |
    LC_ALL=C sort | tr '\n' '|' || true)
  [[ $left == "+ d ./Mes Jeux|+ d ./Mes Jeux/Dés Vornak|+ f ./Mes Jeux/Dés Vornak/party.dcf|" ]] ||
    fail "the uninstall with the player's file in its folder left: $left"
  [[ -z $(changes nested_before party_uninstalled hkcu) ]] ||
    fail "the uninstall with the player's file in its folder left keys:"$'\n'"$(changes nested_before party_uninstalled hkcu)"
  cmp <(echo "a party of the player's") "$nested_dir/party.dcf" || fail "the uninstall changed the player's party.dcf"
}

"$test_part"
echo "installer test ($test_part): passed in $((SECONDS - started)) s"
