; setup.nsi: kestrovan-setup.exe, the Windows installer. Built by make_setup.sh, which defines
;   VERSION    the game's version (1.2.3)     COPYRIGHT  year and holder, as in the programs
;   ICON       the game's .ico                OUTFILE    the installer to write
;   FILES      an include file with the macros KEST_INSTALL_FILES and KEST_UNINSTALL_FILES: the
;              install and the removal of exactly the files and folders of the staged game
; Installs for every user of the machine into Program Files\Kestrovan (with the admin prompt),
; adds the Start menu shortcut, optionally one on the desktop, and registers the uninstaller.
; The players' records and bindings live in %APPDATA%\Kestrovan (the game cannot write to
; Program Files); neither the installer nor the uninstaller touch them.
;
; Silent use: kestrovan-setup.exe /S [/DESKTOP] [/D=FOLDER]   (/D last, as NSIS wants it)
;             uninstall.exe /S

Unicode true
; A 64-bit installer for the 64-bit game: it sees the 64-bit Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
ManifestSupportedOS Win10

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrovan"
!define PUBLISHER "The Kestrovan developers"
!define RECORDS_NOTE "Your high scores and key bindings in %APPDATA%\Kestrovan are kept; delete that folder yourself if you no longer want them."

Name "Kestrovan"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrovan"
; Installing again (a newer or the same version) goes into the folder used before.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kestrovan ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kestrovan"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Kestrovan setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
; No "start the game now" box: started by the elevated installer, the game would run as
; administrator and keep its files in Program Files instead of the player's folder.
!define MUI_FINISHPAGE_TEXT "Kestrovan is installed. Start it from the Start menu.$\r$\n$\r$\nYour high scores and key bindings are kept in %APPDATA%\Kestrovan."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Kestrovan will be removed from the folder below. ${RECORDS_NOTE}"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${FILES}"

Section "Kestrovan (required)" SecGame
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; Over an earlier installation: its program files go first, so no picture or sound of the old
  ; version stays behind. Records are not among them.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "Replacing the installed Kestrovan"
    !insertmacro KEST_UNINSTALL_FILES
  ${EndIf}
  !insertmacro KEST_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kestrovan.lnk" "$INSTDIR\kestrovan.exe" "" "$INSTDIR\kestrovan.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrovan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrovan.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Kestrovan.lnk" "$INSTDIR\kestrovan.exe" "" "$INSTDIR\kestrovan.exe" 0
SectionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ; /DESKTOP on the command line ticks the desktop shortcut (for silent installs).
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecDesktop} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Removes what the installer put there. Anything else in the folder stays, and with it the
; folder: records the game kept beside itself where it could write there, files a player added.
Section "Uninstall"
  !insertmacro KEST_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; The game's lock, made where it could write; it holds nothing.
  Delete "$INSTDIR\.kestrovan.lock"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kestrovan.lnk"
  Delete "$DESKTOP\Kestrovan.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DetailPrint "${RECORDS_NOTE}"
SectionEnd
