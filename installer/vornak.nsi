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
; Exit code of a setup that stopped: because Vornak runs (then before it changed anything), or
; because a file could not be written.
!define SETUP_STOPPED 2

Name "Vornak ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
; An upgrade goes where the installed version is.
InstallDir "$LOCALAPPDATA\Programs\Vornak"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vornak"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vornak ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "See LICENSE"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A running vornak.exe cannot be written over, and a silent setup would go on without it, so
; the setup asks first: interactively it waits for the user to close Vornak, silently it stops.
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

!macro StopIfErrors what
  IfErrors 0 +3
  SetErrorLevel ${SETUP_STOPPED}
  Abort "Could not write ${what}."
!macroend

Section "Vornak"
  SetShellVarContext current
  !insertmacro StopUnlessVornakIsClosed
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=vornak.exe" "${EXE}"
  !insertmacro StopIfErrors "vornak.exe"
  File "/oname=README.md" "${README}"
  File "/oname=LICENSE" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro StopIfErrors "the files"

  CreateShortcut "$SMPROGRAMS\Vornak.lnk" "$INSTDIR\vornak.exe"

  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Vornak configuration list"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\vornak.exe",-${DOCUMENT_ICON_ID}'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\vornak.exe" "%1"'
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
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
SectionEnd

; Removes what the install made, in the reverse order, and leaves what another program claims:
; ".dcf" keeps a default that names another program's type, and its other OpenWithProgids values.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\vornak.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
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
SectionEnd
