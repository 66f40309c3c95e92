; setup.nsi: kestrovan-setup.exe, the Windows installer. Built by make_setup.sh, which defines
;   VERSION    the game's version (1.2.3)     COPYRIGHT  year and holder, as in the programs
;   ICON       the game's .ico                OUTFILE    the installer to write
;   FILES      an include file with the macros KEST_INSTALL_FILES and KEST_UNINSTALL_FILES (the
;              install and the removal of exactly the files and folders of the staged game) and
;              the names KEST_UNINSTALLER and KEST_FILE_LIST (the list of what was installed,
;              installed beside the game)
; Installs for every user of the machine into Program Files\Kestrovan (with the admin prompt),
; adds the Start menu shortcut, optionally one on the desktop, and registers the uninstaller.
; Any folder gets the permissions Program Files has. The folder may hold other files (a shared
; D:\Games): only what the installer put there is ever replaced or removed.
; The players' records and bindings live in %APPDATA%\Kestrovan (the game cannot write to
; Program Files); neither the installer nor the uninstaller touch them.
;
; Silent use: kestrovan-setup.exe /S [/DESKTOP] [/D=FOLDER]   (/D last, as NSIS wants it)
;             kestrovan-uninstall.exe /S
; Exit codes: 0 done, 2 stopped (the folder's permissions could not be set).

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

; Makes $INSTDIR as Program Files is: owned by the administrators, who with SYSTEM have full
; control, and users read and run it; nothing inherited from the folder above, where (outside
; Program Files) every user may change files. So no user can replace the uninstaller, which an
; administrator runs, or a DLL that every player's game loads, and the game, which cannot write
; there, keeps its files in %APPDATA%\Kestrovan. Done for every folder, Program Files too (where
; it changes nothing a player notices), so that no path test decides it. Well-known SIDs: the
; groups' names depend on the language of Windows. The system's own icacls, by its full path.
; Never a drive's top folder: NSIS refuses those (no AllowRootDirInstall), on the folder page
; and in /D=, which then leaves the default folder.
; $0 is 1 when the installer has just made the folder (removed again when this fails).
!define KEST_ICACLS '"$SYSDIR\icacls.exe"'
Function ProtectFolder
  nsExec::ExecToLog '${KEST_ICACLS} "$INSTDIR" /setowner *S-1-5-32-544'
  Pop $1
  nsExec::ExecToLog '${KEST_ICACLS} "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $2
  ${If} $1 == 0
  ${AndIf} $2 == 0
    Return
  ${EndIf}
  DetailPrint "icacls could not set the permissions of $INSTDIR (owner: $1, access: $2)"
  MessageBox MB_YESNO|MB_ICONEXCLAMATION "The permissions of $INSTDIR could not be set (icacls: $1, $2): any user of this computer could change the game's files there.$\r$\n$\r$\nInstall anyway?" /SD IDNO IDYES done
  ${If} $0 == 1
    RMDir "$INSTDIR"
  ${EndIf}
  SetErrorLevel 2
  Abort "Nothing was installed."
  done:
FunctionEnd

; $R0: a name read from an installed list. $R1 becomes "ok" for a plain relative name inside the
; install folder (no drive, no leading or forward slash, no "..").
Function CheckListedName
  StrCpy $R1 ""
  StrCpy $R2 $R0 1
  ${If} $R0 == ""
  ${OrIf} $R2 == "\"
    Return
  ${EndIf}
  StrCpy $R2 0
  ${Do}
    StrCpy $R3 $R0 2 $R2
    ${If} $R3 == ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R4 $R3 1
    ${If} $R4 == ":"
    ${OrIf} $R4 == "/"
    ${OrIf} $R3 == ".."
      Return
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
  StrCpy $R1 ok
FunctionEnd

; Over an earlier installation its program files go first, so no picture or sound of the old
; version stays behind. A folder is one only when the Uninstall key's InstallLocation names it
; and the game is in it: a folder that merely holds an uninstall.exe (another program's) is not.
; What goes is what the earlier installer listed in its kestrovan-files.txt, files first, then
; each folder only if empty; an install made before there was a list loses this version's files
; and its uninstall.exe. Records and anything else in the folder stay.
Function RemoveEarlierInstall
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 != $INSTDIR
    Return
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\kestrovan.exe"
    Return
  ${EndIf}
  DetailPrint "Replacing the installed Kestrovan"
  ClearErrors
  FileOpen $1 "$INSTDIR\${KEST_FILE_LIST}" r
  ${If} ${Errors}
    !insertmacro KEST_UNINSTALL_FILES
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
    ${If} $0 == '"$INSTDIR\uninstall.exe"'
      Delete "$INSTDIR\uninstall.exe"
    ${EndIf}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileReadUTF16LE $1 $R0
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    ${Do}
      StrCpy $2 $R0 1 -1
      ${If} $2 == "$\r"
      ${OrIf} $2 == "$\n"
        StrCpy $R0 $R0 -1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $R0 == ""
      ${Continue}
    ${EndIf}
    StrCpy $2 $R0 1 -1
    ${If} $2 == "\"
      StrCpy $R0 $R0 -1
    ${EndIf}
    Call CheckListedName
    ${If} $R1 != ok
      DetailPrint "Not removed, not a name inside the folder: $R0"
    ${ElseIf} $2 == "\"
      RMDir "$INSTDIR\$R0"
    ${ElseIf} $R0 != "${KEST_FILE_LIST}"
      Delete "$INSTDIR\$R0"
    ${EndIf}
  ${Loop}
  FileClose $1
  Delete "$INSTDIR\${KEST_FILE_LIST}"
FunctionEnd

Section "Kestrovan (required)" SecGame
  SectionIn RO
  StrCpy $0 0
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $0 1
  ${EndIf}
  CreateDirectory "$INSTDIR"
  Call ProtectFolder
  SetOutPath "$INSTDIR"
  Call RemoveEarlierInstall
  !insertmacro KEST_INSTALL_FILES
  Delete "$INSTDIR\${KEST_UNINSTALLER}"
  WriteUninstaller "$INSTDIR\${KEST_UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\Kestrovan.lnk" "$INSTDIR\kestrovan.exe" "" "$INSTDIR\kestrovan.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kestrovan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrovan.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${KEST_UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${KEST_UNINSTALLER}" /S'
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

; Removes what the installer put there: the listed files, then each listed folder and the
; install folder only if empty. Anything else stays, and with it its folder: records the game
; kept beside itself where it could write there, a player's own files in a shared folder. The
; key and the shortcuts go only when the key names this folder (they belong to the install the
; key describes).
Section "Uninstall"
  !insertmacro KEST_UNINSTALL_FILES
  Delete "$INSTDIR\${KEST_UNINSTALLER}"
  ; The game's lock, made where it could write; it holds nothing.
  Delete "$INSTDIR\.kestrovan.lock"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\Kestrovan.lnk"
    Delete "$DESKTOP\Kestrovan.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  DetailPrint "${RECORDS_NOTE}"
SectionEnd
