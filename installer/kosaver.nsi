; The setup program: puts kosaver.scr and vantage.exe into the system
; directory, where the display settings find screen savers and the saver finds
; its previewer; writes an uninstaller and an Add/Remove Programs entry; and,
; when asked (the second component, or /CURRENT with /S), makes Kosaver the
; current screen saver. The uninstaller removes all of it and puts back the
; screen saver settings the user had before.
;
; A file it cannot write (a saver or previewer of an older version running, or
; a protected file) fails the setup before anything changes: exit code 2 with
; /S. A file the uninstaller cannot delete because it is in use is removed
; when Windows restarts, and the uninstaller says so (exit code 3010 with /S,
; as other Windows installers answer "done once you restart").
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
!include WinVer.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kosaver"
!define DESKTOP_KEY "Control Panel\Desktop"
; The saver's own key: the modes it may pick and its pace. Its other settings
; are values under "Screen Savers", which every saver of this kind shares.
!define OWN_KEY "Software\Kosaver"
!define PUBLISHER "The Kosaver developers"
; The saver timeout that making Kosaver current sets when none is set: the
; display settings' own default, ten minutes, in seconds.
!define DEFAULT_TIMEOUT "600"
; What SystemParametersInfo is told, so that the change holds at once.
!define SPI_SETSCREENSAVETIMEOUT 15
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_TELL 3  ; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
; The silent uninstaller's answer when a file goes only at the next restart.
!define EXIT_RESTART_NEEDED 3010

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

!define MUI_WELCOMEPAGE_TITLE "Welcome to Kosaver ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Kosaver is a screen saver: each time it starts it picks one of 29 small mathematical animations (galaxies, flames, coral, clocks, lightning and more) and plays it on a black screen.$\r$\n$\r$\nSetup puts it into the Windows system folder, where the screen saver settings list it, and can make it your screen saver.$\r$\n$\r$\nClose the screen saver settings, and any screen saver preview, before you continue.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Kosaver ${VERSION} is installed. It is in the screen saver settings' list as $\"Kosaver$\", where its Settings button chooses its modes.$\r$\n$\r$\nClick Finish to close Setup."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Preview Kosaver now (a key or the mouse ends it)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION PreviewKosaver
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Kosaver (kosaver.scr and vantage.exe in the system folder), its own settings key and this uninstaller will be removed. Click Uninstall to start."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Removing from:"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowSaverFolder
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; A program in use goes at the next restart, which need not be now.
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

; The saver's path as the current-saver value holds it. On 64-bit Windows a
; 32-bit program's system directory is redirected to SysWOW64, where the files
; land; the value must name that real folder, since the platform reads it from
; a 64-bit process.
Var SaverPath
Var SaverFolder

!macro FIND_SAVER_PATH
  ${If} ${RunningX64}
    StrCpy $SaverFolder "$WINDIR\SysWOW64"
  ${Else}
    StrCpy $SaverFolder "$SYSDIR"
  ${EndIf}
  StrCpy $SaverPath "$SaverFolder\kosaver.scr"
!macroend

; Sets $0 to 1 when the system folder's copy of the file named on the stack
; exists and cannot be written (in use or protected), else to 0.
Function CannotWrite
  Exch $1
  StrCpy $0 0
  ${If} ${FileExists} "$SYSDIR\$1"
    ClearErrors
    FileOpen $2 "$SYSDIR\$1" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $2
    ${EndIf}
  ${EndIf}
  Pop $1
FunctionEnd

; Stops the setup, before anything has changed, when a program it replaces
; cannot be written: interactively after Retry until it can, or Cancel.
!macro REQUIRE_WRITABLE NAME
  ${Do}
    Push "${NAME}"
    Call CannotWrite
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    DetailPrint "${NAME} in $SaverFolder cannot be replaced: it is in use or protected."
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${NAME} in $SaverFolder cannot be replaced: it is in use (a screen saver running, or its settings or preview open) or protected.$\r$\n$\r$\nClose it and click Retry, or click Cancel to stop Setup and keep the Kosaver you have." /SD IDCANCEL IDRETRY +2
    Abort "Setup stopped: nothing was changed."
  ${Loop}
!macroend

Section "Kosaver" SecSaver
  SectionIn RO
  ; Both programs must be replaceable before either is: a half-done setup
  ; would leave a saver and a previewer of two versions.
  !insertmacro REQUIRE_WRITABLE kosaver.scr
  !insertmacro REQUIRE_WRITABLE vantage.exe
  SetOutPath "$SYSDIR"
  ; "try": a file that still cannot be written is reported below, never
  ; offered to be ignored.
  SetOverwrite try
  ClearErrors
  File "${STAGE}\kosaver.scr"
  File "${STAGE}\vantage.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "The programs could not be written into $SaverFolder. Setup stopped; run it again once the screen saver is closed." /SD IDOK
    Abort "Setup stopped: the programs could not be written."
  ${EndIf}
  SetOverwrite on

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kosaver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverPath,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; "_?=" runs the uninstaller where it is, so that it has finished when it
  ; returns (without it, it hands the work to a copy of itself in the
  ; temporary folder and returns at once).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecSaver} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Records a value of the desktop key in the uninstall entry, as
; Had<Name> (0 or 1) and Previous<Name>, so that the uninstaller can put it back.
!macro RECORD_DESKTOP_VALUE VALUE NAME
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "${VALUE}"
  ${If} ${Errors}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "HadPrevious${NAME}" 0
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "Previous${NAME}"
  ${Else}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "HadPrevious${NAME}" 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Previous${NAME}" $0
  ${EndIf}
!macroend

; Puts a value recorded by RECORD_DESKTOP_VALUE back: the old data, or no
; value when there was none.
!macro RESTORE_DESKTOP_VALUE VALUE NAME
  ReadRegDWORD $3 HKLM "${UNINSTALL_KEY}" "HadPrevious${NAME}"
  ${If} $3 = 1
    ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "Previous${NAME}"
    WriteRegStr HKCU "${DESKTOP_KEY}" "${VALUE}" $4
  ${Else}
    DeleteRegValue HKCU "${DESKTOP_KEY}" "${VALUE}"
  ${EndIf}
!macroend

; Makes Kosaver current as the display settings do when the user picks a
; saver: the saver's path, the saver switched on, and a timeout when there is
; none (without one Windows never starts a saver).
Section "Make Kosaver the current screen saver" SecCurrent
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 $SaverPath
  ; Already current (installed over itself, or chosen in the display
  ; settings, which may write the short name): what to put back on
  ; uninstalling is what was recorded the first time.
  ${If} $0 != $SaverPath
  ${AndIf} $0 != $1
    !insertmacro RECORD_DESKTOP_VALUE "SCRNSAVE.EXE" ScreenSaver
    !insertmacro RECORD_DESKTOP_VALUE "ScreenSaveActive" Active
    !insertmacro RECORD_DESKTOP_VALUE "ScreenSaveTimeOut" TimeOut
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeCurrent" 1
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $SaverPath
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_TELL})'
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
  ${If} $0 == ""
  ${OrIf} $0 == "0"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut" "${DEFAULT_TIMEOUT}"
    System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVETIMEOUT}, i ${DEFAULT_TIMEOUT}, p 0, i ${SPIF_UPDATE_AND_TELL})'
  ${EndIf}
SectionEnd

; The finish page's offers.
Function OpenScreenSaverSettings
  ${If} ${AtLeastWinVista}
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
  ${Else}
    Exec '"$SYSDIR\rundll32.exe" shell32.dll,Control_RunDLL desk.cpl,,1'
  ${EndIf}
FunctionEnd

Function PreviewKosaver
  Exec '"$SaverPath" /s'
FunctionEnd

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

; The confirmation names the folder Kosaver's programs are in, not the
; uninstaller's own.
Function un.ShowSaverFolder
  SendMessage $mui.UnConfirmPage.Directory ${WM_SETTEXT} 0 "STR:$SaverFolder"
FunctionEnd

; Removes a program from the system folder, or has Windows remove it when it
; restarts when it is in use ($6 = 1 then). $7 = 1 when neither could be
; done: the file is still there and no removal is scheduled.
!macro REMOVE_PROGRAM NAME
  SetRebootFlag false
  ClearErrors
  Delete /REBOOTOK "$SYSDIR\${NAME}"
  ${If} ${FileExists} "$SYSDIR\${NAME}"
    ${If} ${Errors}
    ${OrIfNot} ${RebootFlag}
      DetailPrint "${NAME} in $SaverFolder could not be removed."
      StrCpy $7 1
    ${Else}
      DetailPrint "${NAME} is in use: Windows removes it when it restarts."
      StrCpy $6 1
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  ; The short form of the saver's path, while the file is there to give it:
  ; a current-saver value the display settings wrote may hold that form.
  GetFullPathName /SHORT $8 $SaverPath
  ; First the programs: when one can be neither removed nor scheduled for
  ; removal, nothing else changes and the entry stays, to try again.
  StrCpy $6 0
  StrCpy $7 0
  !insertmacro REMOVE_PROGRAM kosaver.scr
  !insertmacro REMOVE_PROGRAM vantage.exe
  SetRebootFlag false
  ${If} $6 = 1
    SetRebootFlag true
  ${EndIf}
  ${If} $7 = 1
    MessageBox MB_OK|MB_ICONSTOP "Kosaver could not be removed from $SaverFolder: a program there can neither be deleted nor scheduled for removal. Close the screen saver, its settings and its preview, and run the uninstaller again." /SD IDOK
    SetErrorLevel 1
    Abort "Kosaver was not removed."
  ${EndIf}

  ; The current saver (the comparison ignores letter case).
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $SaverPath
  ${OrIf} $0 == $8
    ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "MadeCurrent"
    ; The switch as it will be, told to Windows first (which writes the
    ; value too), then the values as they were.
    ReadRegDWORD $3 HKLM "${UNINSTALL_KEY}" "HadPreviousActive"
    ReadRegStr $4 HKLM "${UNINSTALL_KEY}" "PreviousActive"
    ${If} $2 = 1
    ${AndIf} $3 = 1
    ${AndIf} $4 == "1"
      ; the saver stays switched on
    ${Else}
      System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATE_AND_TELL})'
    ${EndIf}
    ${If} $2 = 1
      !insertmacro RESTORE_DESKTOP_VALUE "SCRNSAVE.EXE" ScreenSaver
      !insertmacro RESTORE_DESKTOP_VALUE "ScreenSaveActive" Active
      ; A timeout the user set since installing stays.
      ReadRegDWORD $3 HKLM "${UNINSTALL_KEY}" "HadPreviousTimeOut"
      ReadRegStr $4 HKCU "${DESKTOP_KEY}" "ScreenSaveTimeOut"
      ${If} $3 = 1
      ${OrIf} $4 == "${DEFAULT_TIMEOUT}"
        !insertmacro RESTORE_DESKTOP_VALUE "ScreenSaveTimeOut" TimeOut
      ${EndIf}
    ${Else}
      ; The user chose Kosaver: no saver now rather than one whose file is gone.
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}
  ; A saver the user chose since installing stays current.

  ; The saver's own key (the modes it may pick, its pace). The settings under
  ; "Screen Savers" (password delay, mouse threshold, hot corners) are shared
  ; with every saver of this kind and stay.
  DeleteRegKey HKCU "${OWN_KEY}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${RebootFlag}
    MessageBox MB_OK|MB_ICONINFORMATION "Kosaver is uninstalled, but a program of it was in use: Windows removes it from $SaverFolder when it restarts." /SD IDOK
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${EndIf}
SectionEnd

; The uninstaller cannot delete its own program while it runs: where it runs
; from (its folder under Program Files, or the copy of itself it made in the
; temporary folder) is cleared by the command processor once it has ended.
Function un.onUninstSuccess
  ; The command processor starts in the output folder, which it must not hold.
  SetOutPath "$TEMP"
  ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /c for /l %i in (1,1,1000) do (del /f /q "$EXEPATH" 2>nul & rd "$EXEDIR" 2>nul & if not exist "$EXEDIR\" exit)' SW_HIDE
FunctionEnd
