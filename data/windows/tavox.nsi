; The Windows installer of tavox: the programs in Program Files, the
; dialog in the Start menu (for every user), on the PATH when asked (the
; component page, or /PATH with a silent /S), and an uninstaller that takes
; away everything the installer put there.
; makensis -DVERSION=4.06 -DSTAGE=DIR -DOUTFILE=FILE [-DPRINT_PROGRAM]
;          [-DGUI_PROGRAM -DICON=tavox.ico] tavox.nsi
Unicode true
; A 64-bit installer: 64-bit Windows runs it as it is, and so does a Wine
; without its 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"
${UnStrRep}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tavox"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The installer's strings hold NSIS_MAX_STRLEN - 1 characters: a PATH that
; long may have been cut on reading; room is left for the directory.
!define /math PATH_WHOLE ${NSIS_MAX_STRLEN} - 1
!define /math PATH_ROOM ${NSIS_MAX_STRLEN} - 262

Name "tavox ${VERSION}"
!ifdef ICON
Icon "${ICON}"
UninstallIcon "${ICON}"
!endif
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\tavox"
RequestExecutionLevel admin

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "tavox (the formatter)" SectionPrograms
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavox.exe"
!ifdef PRINT_PROGRAM
  File "${STAGE}\tavox-print.exe"
!endif
!ifdef GUI_PROGRAM
  File "${STAGE}\tavox-gui.exe"
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\tavox.lnk" "$INSTDIR\tavox-gui.exe" "" "$INSTDIR\tavox-gui.exe" 0 SW_SHOWNORMAL "" \
    "Print text files, ASCII and Japanese, on a PostScript printer"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavox-gui.exe,0"
!endif
  File "${STAGE}\README.md"
  File "${STAGE}\COPYRIGHT.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "tavox ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Orvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The system PATH is changed only when it was read whole.
Section /o "Add tavox to the PATH" SectionPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  ${If} $1 >= ${PATH_ROOM}
    DetailPrint "The PATH is too long to change safely; it is left as it is."
    Return
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
SectionEnd

Function .onInit
  SetRegView 64
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPath}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 = 1
    ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $2 $1
    ${If} $2 < ${PATH_WHOLE}
      ${UnStrRep} $1 $1 ";$INSTDIR" ""
      ${UnStrRep} $1 $1 "$INSTDIR" ""
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
    ${Else}
      DetailPrint "The PATH is too long to change safely: take $INSTDIR out of it yourself."
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\tavox.exe"
  Delete "$INSTDIR\tavox-print.exe"
  Delete "$INSTDIR\tavox-gui.exe"
  SetShellVarContext all
  Delete "$SMPROGRAMS\tavox.lnk"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
