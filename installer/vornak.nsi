; Vornak's per-user installer: the program in the user's own Programs folder, a Start menu
; shortcut, an Uninstall entry and the ".dcf" document type, all in the user's profile and HKCU,
; so no administrator is asked for. The program itself reads no settings and writes no keys.
;   makensis -DVERSION=1.0.0 -DEXE=.../vornak.exe -DREADME=.../README.md -DLICENSE=.../LICENSE
;            -DICON=.../vornak.ico -DOUTFILE=.../vornak-1.0.0-setup.exe installer/vornak.nsi
; with absolute paths (makensis works in this script's folder); scripts/release.sh does that.
; The same inputs give the same bytes: no file dates are stored.

!ifndef VERSION | EXE | README | LICENSE | ICON | OUTFILE
  !error "define VERSION, EXE, README, LICENSE, ICON and OUTFILE"
!endif

Unicode true
RequestExecutionLevel user
; Common controls 6 through the stub's manifest, as vornak.exe has them: comctl32, which is no
; KnownDLL, then comes from the side-by-side store, never from the folder the setup was
; downloaded to. (The stub narrows its own later loads to the system folder by itself.)
XPStyle on
SetDateSave off
SetCompressor /SOLID lzma

!define PROGID "Vornak.Configuration"
; The document icon's resource ID in vornak.exe, from the program's own resource header
; (makensis reads files from the folder of this script).
!searchparse /file "../res/resource.h" "#define IDI_DOCUMENT    " DOCUMENT_ICON_ID
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornak"
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0
; Exit codes of a setup or an uninstall that stopped before it changed anything: Vornak runs
; (or a file could not be written), a newer Vornak is installed, or the folder chosen and the
; Vornak folder inside it both hold files of their own.
!define SETUP_STOPPED 2
!define NEWER_INSTALLED 3
!define FOLDER_TAKEN 4

!include FileFunc.nsh
!include WordFunc.nsh

Name "Vornak ${VERSION}"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vornak"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"

; A running vornak.exe cannot be written over or removed, and a silent run would go on without
; it, so the setup and the uninstaller ask first: interactively they wait for the user to close
; Vornak, silently they stop. The file is in use however Vornak was started from it.
!macro StopUnlessVornakIsClosed
  retry_closed:
  IfFileExists "$INSTDIR\vornak.exe" 0 vornak_closed
  ClearErrors
  FileOpen $0 "$INSTDIR\vornak.exe" a
  IfErrors vornak_runs
  FileClose $0
  Goto vornak_closed
  vornak_runs:
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Vornak is running. Close Vornak, then press Retry." /SD IDCANCEL IDRETRY retry_closed
  SetErrorLevel ${SETUP_STOPPED}
  Abort "Vornak is running; nothing was changed."
  vornak_closed:
!macroend

!ifdef UNINSTALL_LAUNCHER
; ---------------------------------------------------------------------------------------------
; uninstall.exe: runs the uninstaller from a folder of its own in TEMP and waits for it, so that
; whoever started uninstall.exe gets the uninstaller's exit code (an uninstaller started by
; itself would hand over to such a copy and end at once with 0, whatever came of it). This file
; and the folders are removed by the uninstaller once this program has ended.
OutFile "${OUTFILE}"
VIAddVersionKey "FileDescription" "Vornak ${VERSION} uninstaller"
VIAddVersionKey "LegalCopyright" "See LICENSE"
SilentInstall silent

Function .onInit
  GetTempFileName $1
  Delete $1
  ClearErrors
  CreateDirectory $1
  WriteUninstaller "$1\Un.exe"
  IfErrors 0 +3
  SetErrorLevel ${SETUP_STOPPED}
  Quit
  ${GetParameters} $2
  ClearErrors
  ExecWait '"$1\Un.exe" $2 _?=$EXEDIR' $0
  IfErrors 0 +2
  StrCpy $0 ${SETUP_STOPPED}
  ; Having removed the rest, the uninstaller runs on to remove its own copy; otherwise it goes here.
  StrCmp $0 0 +3
  Delete "$1\Un.exe"
  RMDir $1
  SetErrorLevel $0
  Quit
FunctionEnd

Section
SectionEnd

UninstPage uninstConfirm
UninstPage instfiles

; Removes the folders the setup made, from the install folder up to the outermost one it made,
; each only while empty; none that existed before. $R0: the outermost folder made ("" for none).
Function un.RemoveMadeFolders
  StrCmp $R0 "" made_done
  ; Only a folder on the install folder's own path.
  StrLen $1 $R0
  StrCpy $2 $INSTDIR $1
  StrCmp $2 $R0 0 made_done
  StrCpy $2 $INSTDIR 1 $1
  StrCmp $2 "" +2
  StrCmp $2 "\" 0 made_done
  StrCpy $3 $INSTDIR
  made_next:
  RMDir $3
  StrCmp $3 $R0 made_done
  ${GetParent} $3 $3
  StrCmp $3 "" made_done made_next
  made_done:
FunctionEnd

Function un.onInit
  ; The uninstaller's second run, once the rest is removed: uninstall.exe goes as soon as the
  ; program that runs from it has ended (bounded), then the folders the setup made.
  ClearErrors
  ${GetOptions} $CMDLINE "/finish=" $R0
  IfErrors not_finishing
  StrCpy $R1 0
  finish_retry:
  Delete "$INSTDIR\uninstall.exe"
  IfFileExists "$INSTDIR\uninstall.exe" 0 finish_folders
  IntOp $R1 $R1 + 1
  IntCmp $R1 100 finish_folders
  Sleep 100
  Goto finish_retry
  finish_folders:
  Call un.RemoveMadeFolders
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
  Quit
  not_finishing:
FunctionEnd

; Removes what the install made, in the reverse order, and leaves what another program claims:
; ".dcf" keeps a default that names another program's type, and its other OpenWithProgids values.
Section "Uninstall"
  SetShellVarContext current
  ; Here rather than before the first page, so that a Vornak started meanwhile is found too.
  !insertmacro StopUnlessVornakIsClosed
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "MadeFolder"
  ClearErrors
  ReadRegDWORD $R1 HKCU "${UNINSTALL_KEY}" "MadeShortcut"
  IfErrors 0 +2
  StrCpy $R1 1
  Delete "$INSTDIR\vornak.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  StrCmp $R1 0 +2
  Delete "$SMPROGRAMS\Vornak.lnk"

  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.dcf\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.dcf\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.dcf" ""
  StrCmp $0 "${PROGID}" 0 +2
  DeleteRegValue HKCU "${CLASSES}\.dcf" ""
  DeleteRegKey /ifempty HKCU "${CLASSES}\.dcf"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
  Exec '"$EXEPATH" /finish="$R0" _?=$INSTDIR'
SectionEnd

!else
; ---------------------------------------------------------------------------------------------
; The setup. Its uninstall.exe is the launcher above, made from this same script.
OutFile "${OUTFILE}"
VIAddVersionKey "FileDescription" "Vornak ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "See LICENSE"
; (makensis by its name: !makensis may start whatever program the shell ran last.)
!system 'makensis -V2 -DUNINSTALL_LAUNCHER "-DVERSION=${VERSION}" "-DEXE=${EXE}" "-DREADME=${README}" "-DLICENSE=${LICENSE}" "-DICON=${ICON}" "-DOUTFILE=${OUTFILE}.uninstall" "${__FILEDIR__}/${__FILE__}"' = 0

; An upgrade goes where the installed version is.
InstallDir "$LOCALAPPDATA\Programs\Vornak"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

Page directory "" "" PickInstallFolder
Page instfiles

Var InstalledFolder
Var InstalledVersion

Function .onInit
  ReadRegStr $InstalledFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $InstalledVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  StrCmp $InstalledVersion "" older_done
  ${VersionCompare} "${VERSION}" $InstalledVersion $0
  StrCmp $0 2 0 older_done
  MessageBox MB_YESNO|MB_ICONEXCLAMATION "Vornak $InstalledVersion is installed, which is newer than this setup's ${VERSION}.$\n$\nReplace it with Vornak ${VERSION}?" /SD IDNO IDYES older_done
  SetErrorLevel ${NEWER_INSTALLED}
  Quit
  older_done:
FunctionEnd

; $0: a folder. $1: "yes" when the setup may write its files there: the folder is missing or
; empty, or it is where Vornak is installed.
Function IsFolderFree
  StrCpy $1 yes
  StrCmp $0 $InstalledFolder free_done
  IfFileExists "$0\*.*" free_look
  IfFileExists "$0" 0 free_done
  StrCpy $1 no
  Goto free_done
  free_look:
  ClearErrors
  FindFirst $2 $3 "$0\*.*"
  free_next:
  IfErrors free_close
  StrCmp $3 "." +3
  StrCmp $3 ".." +2
  StrCpy $1 no
  StrCmp $1 no free_close
  FindNext $2 $3
  Goto free_next
  free_close:
  FindClose $2
  free_done:
FunctionEnd

; Never writes over a file it did not install: a folder that holds anything but Vornak gets a
; Vornak folder of its own inside it; when that too holds files, the folder is refused.
Function PickInstallFolder
  StrCpy $0 $INSTDIR
  Call IsFolderFree
  StrCmp $1 yes pick_done
  StrCpy $0 "$INSTDIR\Vornak"
  Call IsFolderFree
  StrCmp $1 yes 0 pick_refused
  MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$INSTDIR holds files of its own. Vornak goes into a folder of its own inside it:$\n$0" /SD IDOK IDOK pick_moved
  Abort
  pick_moved:
  StrCpy $INSTDIR $0
  Goto pick_done
  pick_refused:
  MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR and $0 hold files of their own. Choose another folder for Vornak." /SD IDOK
  SetErrorLevel ${FOLDER_TAKEN}
  Abort "$INSTDIR and $0 hold files of their own; nothing was changed."
  pick_done:
FunctionEnd

!macro StopIfErrors what
  IfErrors 0 +3
  SetErrorLevel ${SETUP_STOPPED}
  Abort "Could not write ${what}."
!macroend

Section "Vornak"
  SetShellVarContext current
  ; A silent setup has no folder page to pick the folder on.
  IfSilent 0 +2
  Call PickInstallFolder
  !insertmacro StopUnlessVornakIsClosed

  ; What the setup makes, for the uninstaller to remove and nothing more: the outermost of the
  ; folders it makes, and whether it makes the Start menu shortcut. An upgrade keeps what the
  ; first install made.
  StrCmp $INSTDIR $InstalledFolder 0 record_fresh
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "MadeFolder"
  ClearErrors
  ReadRegDWORD $R1 HKCU "${UNINSTALL_KEY}" "MadeShortcut"
  IfErrors 0 record_done
  StrCpy $R1 1
  Goto record_done
  record_fresh:
  StrCpy $R0 ""
  StrCpy $0 $INSTDIR
  record_up:
  IfFileExists "$0\*.*" record_shortcut
  StrCpy $R0 $0
  ${GetParent} $0 $0
  StrCmp $0 "" record_shortcut record_up
  record_shortcut:
  StrCpy $R1 1
  IfFileExists "$SMPROGRAMS\Vornak.lnk" 0 record_done
  StrCpy $R1 0
  record_done:

  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=vornak.exe" "${EXE}"
  !insertmacro StopIfErrors "vornak.exe"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE" "${LICENSE}"
  File "/oname=uninstall.exe" "${OUTFILE}.uninstall"
  !insertmacro StopIfErrors "the files"

  StrCmp $R1 0 +2
  CreateShortcut "$SMPROGRAMS\Vornak.lnk" "$INSTDIR\vornak.exe"

  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Vornak configuration list"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\vornak.exe",-${DOCUMENT_ICON_ID}'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\vornak.exe" "%1"'
  ; Another program's default for .dcf, the user's own or the machine's, stays: Vornak is then
  ; offered under Open with only.
  ReadRegStr $0 HKCU "${CLASSES}\.dcf" ""
  StrCmp $0 "" 0 +2
  ReadRegStr $0 HKCR ".dcf" ""
  StrCmp $0 "" +2
  StrCmp $0 "${PROGID}" 0 +2
  WriteRegStr HKCU "${CLASSES}\.dcf" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\.dcf\OpenWithProgids" "${PROGID}" ""

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vornak"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\vornak.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolder" $R0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeShortcut" $R1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
SectionEnd
!delfile "${OUTFILE}.uninstall"
!endif
