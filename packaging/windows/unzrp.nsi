; The installer for Windows: unzrp for the user who runs it, with no administrator asked for,
; in %LOCALAPPDATA%\Programs\unzrp, with a shortcut "unzrp" in the Start menu and an entry in
; Apps & features; and its uninstaller, which takes away every file, folder, shortcut and
; registry key the installer made, and nothing else. It never writes over a file it did not
; install: a folder chosen that already holds something, not an earlier unzrp, gets the
; programs in a folder unzrp of their own inside it, and when that one holds something too the
; installer stops and says so.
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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveFolderPage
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

; $R0: "1" when the folder $R0 names holds nothing (or is not there), "" otherwise.
Function IsEmptyFolder
  Push $0
  Push $1
  Push $2
  StrCpy $1 "$R0"
  StrCpy $R0 "1"
  ${If} ${FileExists} "$1"
  ${AndIfNot} ${FileExists} "$1\*.*"
    StrCpy $R0 ""  ; a file, not a folder
  ${Else}
    ClearErrors
    FindFirst $2 $0 "$1\*"
    ${Unless} ${Errors}
      ${DoWhile} $0 != ""
        ${If} $0 != "."
        ${AndIf} $0 != ".."
          StrCpy $R0 ""
          ${ExitDo}
        ${EndIf}
        FindNext $2 $0
      ${Loop}
      FindClose $2
    ${EndUnless}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Puts $INSTDIR where nothing of the user's can be written over: the folder itself when it is
; empty or holds the unzrp installed before, else its folder unzrp, on the same terms. $R0:
; "1" when such a folder is found, "" (with $INSTDIR as it was) when not.
Function ChooseOwnFolder
  Push $0
  Push $1
  ReadRegStr $1 HKCU "${KEY}" "InstallLocation"
  StrCpy $0 "$INSTDIR"
  ${Do}
    StrCpy $R0 "$0"
    Call IsEmptyFolder
    ${If} $R0 == ""
    ${AndIf} $1 != ""
    ${AndIf} $0 == $1
      StrCpy $R0 "1"
    ${EndIf}
    ${If} $R0 == "1"
      StrCpy $INSTDIR "$0"
      ${ExitDo}
    ${EndIf}
    ${GetFileName} "$0" $R0
    ${If} $R0 == "unzrp"
      StrCpy $R0 ""
      ${ExitDo}
    ${EndIf}
    StrCpy $0 "$0\unzrp"
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

!define REFUSED "holds files that are not unzrp's, and so does a folder unzrp in it. Choose an empty folder, or the one unzrp is installed in."

Function LeaveFolderPage
  Call ChooseOwnFolder
  ${If} $R0 == ""
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR ${REFUSED}"
    Abort
  ${EndIf}
FunctionEnd

!macro CountSize file
  FileOpen $3 "${file}" r
  FileSeek $3 0 END $4
  FileClose $3
  IntOp $R2 $R2 + $4
!macroend

Section
  ; Run silently (/S /D=FOLDER), the installer has shown no folder page: the folder is chosen
  ; here as that page chooses it.
  Call ChooseOwnFolder
  ${If} $R0 == ""
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR ${REFUSED}" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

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

  ; The size shown in Apps & features is the sum of the files installed, counted in $R2 as each
  ; is written, whatever else is on the disk.
  StrCpy $R2 0
  !include "${INSTALL_FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro CountSize "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  ; Started minimised: the program hides the console of its own, and where a terminal does not
  ; let it, that console at least stays out of the dialogs' way. (A shortcut made here takes no
  ; show mode but normal, maximised and minimised.)
  CreateShortCut "$SMPROGRAMS\unzrp.lnk" "$INSTDIR\unzrp.exe" "" "$INSTDIR\unzrp.exe" 0 \
    SW_SHOWMINIMIZED "" "Unpacks a pack file into a folder"

  WriteRegStr HKCU "${KEY}" "DisplayName" "unzrp"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\unzrp.exe,0"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
  IntOp $R2 $R2 + 1023
  IntOp $R2 $R2 / 1024
  WriteRegDWORD HKCU "${KEY}" "EstimatedSize" $R2  ; in KiB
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
