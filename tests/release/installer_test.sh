#!/usr/bin/env bash
# The per-user setup under Wine, in the fresh prefix of its own session:
#   installer_test.sh SESSION_DIR INSTALLER_CHECKS OLD_SETUP NEW_SETUP SOURCE_DIR
# Silent install of OLD_SETUP (1.0.0); its keys and files; a .dcf opened by the shell; a silent
# and an interactive upgrade to NEW_SETUP (1.0.1) refused while Vornak runs, with nothing
# changed; the upgrade; the silent uninstall, after which the prefix is as before the install;
# then the same with another program that claims .dcf, whose claim the uninstall keeps.
# Every key checked comes from the setup; the script writes only what stands for Windows itself
# and for the other program.
set -euo pipefail
usage="usage: installer_test.sh SESSION_DIR INSTALLER_CHECKS OLD_SETUP NEW_SETUP SOURCE_DIR"
session=${1:?$usage}
checks=${2:?$usage}
old_setup=${3:?$usage}
new_setup=${4:?$usage}
source_dir=${5:?$usage}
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
work=$session/installer-test
rm -rf "$work"
mkdir -p "$work"

fail() { echo "installer test: $*" >&2; exit 1; }
step() { echo "--- $*"; }
# The Windows profile of the session's user, as Wine names it.
profile=$(winepath -u "$(wine cmd /c echo %USERPROFILE% | tr -d '\r')")
profile=${profile%/}
user=$(basename "$profile")
install_dir=$profile/AppData/Local/Programs/Vornak
[[ -d $profile ]] || fail "no profile folder $profile"

check() {  # check FILTER [NAME=VALUE...]: one test of installer_checks, with its settings
  local filter=$1
  shift
  env "$@" wine "$checks" --gtest_brief=1 "--gtest_filter=$filter" || fail "the check $filter failed"
}

# The prefix as text, for comparing: every path under drive_c (with a checksum for the files
# of the profile, where the setup writes), and HKCU and HKLM exported, one value a line.
registry_text() {
  local file=$work/export.reg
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
  (cd "$WINEPREFIX/drive_c" && find . -printf '%y %p\n' | LC_ALL=C sort) >"$work/$1.files"
  (cd "$WINEPREFIX/drive_c" && find "./users/$user" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$work/$1.sums"
  registry_text HKEY_CURRENT_USER >"$work/$1.hkcu"
  registry_text HKEY_LOCAL_MACHINE >"$work/$1.hklm"
}
# Lines in snapshot B's PART that snapshot A's lacks ("+ ") or that only A has ("- ").
changes() {
  diff "$work/$1.$3" "$work/$2.$3" | sed -n 's/^> /+ /p; s/^< /- /p' || true
}
same() {  # same A B WHAT: the snapshots do not differ at all
  local part differences=
  for part in files sums hkcu hklm; do
    differences+=$(changes "$1" "$2" "$part")
  done
  [[ -z $differences ]] || fail "$3 changed the prefix:"$'\n'"$differences"
}
# After an uninstall: exactly as before the install, but for what the uninstaller leaves for
# Windows to remove at its next start: its own copy in TEMP (it cannot delete the file it runs
# from) and the entry asking for that.
same_after_uninstall() {
  local differences
  differences=$(changes "$1" "$2" files | grep -v -E "^\+ [df] \./users/$user/Temp/~nsu[0-9A-Za-z]*\.tmp(/Un\.exe)?$" || true)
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
uninstall() {
  run_silent 0 "$install_dir/uninstall.exe" /S
  # It returns at once: its copy in TEMP does the work.
  check 'Uninstaller.*'
}

# A Windows profile always has these keys; Wine's fresh prefix lacks them until someone writes
# beneath. Made here, they count as there before the install.
wine reg add 'HKCU\Software\Classes' /f >/dev/null
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null
snapshot before

step "silent install of $(basename "$old_setup")"
run_silent 0 "$old_setup" /S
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

step "upgrades refused while Vornak runs"
snapshot running
run_silent 2 "$new_setup" /S
snapshot refused_silent
same running refused_silent "the refused silent upgrade"
check 'InteractiveSetup.*' VORNAK_INSTALLED_VERSION=1.0.1 "VORNAK_SETUP=$(winepath -w "$new_setup")"
snapshot refused_interactive
same running refused_interactive "the refused interactive upgrade"
check 'ShellOpen.OpenedVornakCloses'
for key in .dcf Vornak.Configuration; do
  wine reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null
done

step "silent upgrade to $(basename "$new_setup")"
run_silent 0 "$new_setup" /S
check 'Installed.*' VORNAK_INSTALLED_VERSION=1.0.1 VORNAK_INSTALLED_EXE=vornak.exe

step "silent uninstall"
uninstall
snapshot uninstalled
same_after_uninstall before uninstalled

step "another program's claim on .dcf"
# Another program registers its type for .dcf before Vornak is installed, and takes .dcf's
# default after.
wine reg add 'HKCU\Software\Classes\Other.Document' /ve /d 'Other document' /f >/dev/null
wine reg add 'HKCU\Software\Classes\.dcf\OpenWithProgids' /v Other.Document /d '' /f >/dev/null
snapshot other_before
run_silent 0 "$new_setup" /S
wine reg add 'HKCU\Software\Classes\.dcf' /ve /d Other.Document /f >/dev/null
uninstall
snapshot other_uninstalled
grep -qxF '[HKEY_CURRENT_USER\Software\Classes\.dcf]' "$work/other_uninstalled.hkcu" || fail "the uninstall removed .dcf"
sed -n '/^\[HKEY_CURRENT_USER\\Software\\Classes\\.dcf\]$/,/^$/p' "$work/other_uninstalled.hkcu" |
  grep -qxF '@="Other.Document"' || fail "the uninstall removed the other program's default for .dcf"
# With the other program's default taken away again, all is as before the install: its type and
# its OpenWithProgids value are still there, Vornak's are gone.
wine reg delete 'HKCU\Software\Classes\.dcf' /ve /f >/dev/null
snapshot other_restored
same_after_uninstall other_before other_restored

echo "installer test: passed in $((SECONDS - started)) s"
