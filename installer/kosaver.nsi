; The setup program: puts kosaver.scr and vantage.exe into the system
; directory, where the display settings find screen savers and the saver finds
; its previewer; writes an uninstaller and an Add/Remove Programs entry; and,
; when asked (the second component, or /CURRENT with /S), makes Kosaver the
; current screen saver. The uninstaller removes all of it and puts back the
; screen saver the user had before.
;
; scripts/package passes on the command line:
;   VERSION  the build's version (major.minor.patch)
;   STAGE    the folder holding the stripped kosaver.scr, vantage.exe and LICENSE.txt
;   ICON     the saver's icon
;   OUTFILE  the setup program to write

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kosaver"
!define DESKTOP_KEY "Control Panel\Desktop"
; The saver's own key: the modes it may pick and its pace. Its other settings
; are values under "Screen Savers", which every saver of this kind shares.
!define OWN_KEY "Software\Kosaver"
!define PUBLISHER "the Kosaver developers"

Name "Kosaver"
Caption "Kosaver ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Kosaver"
BrandingText "Kosaver ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kosaver"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Kosaver ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Kosaver (kosaver.scr and vantage.exe in the system directory), its own settings key and this uninstaller will be removed. Click Uninstall to start."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The saver's path as the current-saver value holds it. On 64-bit Windows a
; 32-bit program's system directory is redirected to SysWOW64, where the files
; land; the value must name that real folder, since the platform reads it from
; a 64-bit process.
Var SaverPath

!macro FIND_SAVER_PATH
  ${If} ${RunningX64}
    StrCpy $SaverPath "$WINDIR\SysWOW64\kosaver.scr"
  ${Else}
    StrCpy $SaverPath "$SYSDIR\kosaver.scr"
  ${EndIf}
!macroend

Section "Kosaver" SecSaver
  SectionIn RO
  SetOutPath "$SYSDIR"
  File "${STAGE}\kosaver.scr"
  File "${STAGE}\vantage.exe"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kosaver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverPath,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecSaver} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Kosaver the current screen saver" SecCurrent
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 $SaverPath
  ; Already current (installed over itself, or chosen in the display
  ; settings, which may write the short name): the saver to put back on
  ; uninstalling is the one recorded the first time, if any.
  ${If} $0 != $SaverPath
  ${AndIf} $0 != $1
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} ${Errors}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "HadPreviousScreenSaver" 0
      DeleteRegValue HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${Else}
      WriteRegDWORD HKLM "${UNINSTALL_KEY}" "HadPreviousScreenSaver" 1
      WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeCurrent" 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $SaverPath
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro FIND_SAVER_PATH
  ; Interactively the offer is the second component, checked; silently the
  ; current saver changes only with /CURRENT.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${If} ${Errors}
      SectionSetFlags ${SecCurrent} 0
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro FIND_SAVER_PATH
FunctionEnd

Section "Uninstall"
  ; The current saver, while the file is there to give its short name: a value
  ; the display settings wrote may hold that form.
  GetFullPathName /SHORT $1 $SaverPath
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $SaverPath
  ${OrIf} $0 == $1
    ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "MadeCurrent"
    ReadRegDWORD $3 HKLM "${UNINSTALL_KEY}" "HadPreviousScreenSaver"
    ${If} $2 = 1
    ${AndIf} $3 = 1
      ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $4
    ${Else}
      ; No saver before, or the user chose Kosaver: no saver now rather than
      ; one whose file is gone.
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}
  ; A saver the user chose since installing stays current.

  Delete "$SYSDIR\kosaver.scr"
  Delete "$SYSDIR\vantage.exe"

  ; The saver's own key (the modes it may pick, its pace). The settings under
  ; "Screen Savers" (password delay, mouse threshold, hot corners) are shared
  ; with every saver of this kind and stay.
  DeleteRegKey HKCU "${OWN_KEY}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
