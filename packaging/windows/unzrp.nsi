; The installer for Windows: unzrp for the user who runs it, with no administrator asked for,
; in %LOCALAPPDATA%\Programs\unzrp, with a shortcut "unzrp" in the Start menu and an entry in
; Apps & features; and its uninstaller, which takes away every file, folder, shortcut and
; registry key the installer made, and nothing else.
;
; CPack makes it from the files of the zip (cmake/nsis_installer.cmake), defining
;   VERSION, PUBLISHER, COPYRIGHT   from CMakeLists.txt and LICENSE
;   INSTALL_FILES, REMOVE_FILES     the lists of what is installed and what is removed, made
;                                   from those files, so that the two always agree
;   OUTFILE                         the installer to write
;   ICON                            unzrp.ico, when the build made one
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestSupportedOS Win10
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\unzrp"

Name "unzrp"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\unzrp"
; An installer of another version goes where the first one went.
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif

!define MUI_FINISHPAGE_RUN "$INSTDIR\unzrp.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "unzrp"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "unzrp ${VERSION} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"

Section
  ; The folders on the way to the install folder that are not there yet are made here. The
  ; first of them is noted in the uninstall key, so that the uninstaller can take them away
  ; again, each once it is empty.
  StrCpy $R0 ""
  StrCpy $R1 "$INSTDIR"
  ${Do}
    ${If} $R1 == ""
    ${OrIf} ${FileExists} "$R1\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $R0 "$R1"
    ${GetParent} "$R1" $R1
  ${Loop}

  !include "${INSTALL_FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  ; Started minimised and without the keyboard: the program hides the console of its own, and
  ; where a terminal does not let it, that console at least stays out of the dialogs' way.
  CreateShortCut "$SMPROGRAMS\unzrp.lnk" "$INSTDIR\unzrp.exe" "" "$INSTDIR\unzrp.exe" 0 \
    SW_SHOWMINNOACTIVE "" "Unpacks a pack file into a folder"

  WriteRegStr HKCU "${KEY}" "DisplayName" "unzrp"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\unzrp.exe,0"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${KEY}" "EstimatedSize" $0  ; in KiB
  ${If} $R0 != ""
    WriteRegStr HKCU "${KEY}" "MadeFolder" "$R0"
  ${EndIf}
SectionEnd

Section "Uninstall"
  !include "${REMOVE_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\unzrp.lnk"
  ; Folders only when empty: a file someone else put in one stays, and so does the folder.
  RMDir "$INSTDIR"
  ; Then the folders above it that the installer made, up to the first of them, which must
  ; be the install folder or a folder that holds it.
  ReadRegStr $R0 HKCU "${KEY}" "MadeFolder"
  StrLen $0 "$R0\"
  StrCpy $1 "$INSTDIR\" $0
  ${If} $R0 != ""
  ${AndIf} $1 == "$R0\"
    StrCpy $R1 "$INSTDIR"
    ${DoWhile} $R1 != $R0
      ${GetParent} "$R1" $R1
      ${IfThen} $R1 == "" ${|} ${ExitDo} ${|}
      RMDir "$R1"
    ${Loop}
  ${EndIf}
  DeleteRegKey HKCU "${KEY}"
SectionEnd
