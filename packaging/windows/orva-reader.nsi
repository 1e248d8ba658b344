; The Windows installer: the programs under Program Files, Start-menu entries for the window and
; its demo, orva-card.exe on the system's PATH when asked for, and an entry in the installed
; programs with the uninstaller. make-download.sh defines VERSION, STAGE (the folder of the
; files to install), ICON and OUTFILE.
; A 64-bit installer for the 64-bit programs: it runs where they run, and sees the system's own
; Program Files and registry.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define APP "Orva Reader"
!define PUBLISHER "The Orva Reader developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvaReader"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The installer runs as administrator, and so would a program it started: the finish page
; starts nothing and says where the programs are.
!define MUI_FINISHPAGE_TEXT "${APP} is installed. Start it from the Start menu: $\"${APP}$\" for a card on your adapter, $\"${APP} (demo card)$\" to try it without one. README.txt in its folder tells how to wire and find the adapter."
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "${APP}" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${STAGE}\orva-reader.exe"
    File "${STAGE}\orva-reader-demo.exe"
    File "${STAGE}\orva-card.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\wiring.png"
    File "${STAGE}\serial-wiring.svg"
    File "${STAGE}\board-wiring.svg"
    SetOutPath "$INSTDIR\board"
    File "${STAGE}\board\orva-board.hex"
    SetOutPath "$INSTDIR\board\orva-board"
    File "${STAGE}\board\orva-board\orva-board.ino"
    File "${STAGE}\board\orva-board\board_version.h"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\orva-reader.exe"
    CreateShortcut "$SMPROGRAMS\${APP} (demo card).lnk" "$INSTDIR\orva-reader-demo.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\orva-reader.exe$\",0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize 0 $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The PATH on the stack without its entries of the installed folder, other entries as they
; were; for the installer and the uninstaller, which call no function of each other's.
!macro PathWithout PREFIX
Function ${PREFIX}PathWithout
    Exch $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    StrCpy $1 "" ; the kept entries
    StrCpy $2 "" ; the entry being read
    StrCpy $3 0
    StrCpy $4 no ; whether an entry was kept, empty ones included
    ${Do}
        StrCpy $5 $0 1 $3
        ${If} $5 == ";"
        ${OrIf} $5 == ""
            ${If} $2 != "$INSTDIR"
                ${If} $4 == yes
                    StrCpy $1 "$1;$2"
                ${Else}
                    StrCpy $1 $2
                    StrCpy $4 yes
                ${EndIf}
            ${EndIf}
            ${If} $5 == ""
                ${Break}
            ${EndIf}
            StrCpy $2 ""
        ${Else}
            StrCpy $2 "$2$5"
        ${EndIf}
        IntOp $3 $3 + 1
    ${Loop}
    StrCpy $0 $1
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd
!macroend
!insertmacro PathWithout ""
!insertmacro PathWithout "un."

; The system's PATH, as the programs are every user's: a new console of any user finds
; orva-card.exe by name. The entry is recorded only when this installer added it, so that the
; uninstaller takes away exactly that, whoever runs it.
Section /o "orva-card on the PATH" SecPath
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
        ; No value, or one too long for the installer's strings: only the first may be written.
        Call PathValueExists
        Pop $1
        ${If} $1 == yes
            DetailPrint "The system's PATH is too long for the installer to change; it is left as it is."
            Return
        ${EndIf}
        StrCpy $0 ""
    ${EndIf}
    ${If} $0 != ""
        Push $0
        Call PathWithout
        Pop $1
        ${If} $1 != $0
            Return ; already on it
        ${EndIf}
        StrCpy $0 "$0;"
    ${EndIf}
    StrLen $1 "$0$INSTDIR"
    ${If} $1 >= ${NSIS_MAX_STRLEN}
        DetailPrint "The system's PATH is too long for the installer to change; it is left as it is."
        Return
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; Whether the system's environment has a Path value, whatever its length.
Function PathValueExists
    StrCpy $2 0
    ${Do}
        EnumRegValue $3 HKLM "${ENVIRONMENT_KEY}" $2
        ${If} $3 == ""
            Push no
            Return
        ${EndIf}
        ${If} $3 == "Path"
            Push yes
            Return
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The window, its demo and orva-card.exe, with their Start menu entries."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} "Lets every user's new Command Prompt or PowerShell window find orva-card.exe by name. The uninstaller takes it off again."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The Start-menu entries are for every user of the machine, as the programs are. /PATH picks the
; PATH section for a silent install too.
Function .onInit
    SetShellVarContext all
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecPath}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

; Removes exactly what the installer made; a folder the user put files into stays.
Section "Uninstall"
    ; The PATH entry only where the installer added it.
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "PathEntry"
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $1 $0
    IntOp $1 $1 + 1
    ; A PATH that fills the uninstaller's strings may have been cut: it is left as it is.
    ${IfNot} ${Errors}
    ${AndIf} $2 == "$INSTDIR"
    ${AndIf} $1 < ${NSIS_MAX_STRLEN}
        Push $0
        Call un.PathWithout
        Pop $1
        ${If} $1 == ""
            DeleteRegValue HKLM "${ENVIRONMENT_KEY}" "Path"
        ${ElseIf} $1 != $0
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $1
        ${EndIf}
        ${If} $1 != $0
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
        ${EndIf}
    ${EndIf}
    Delete "$INSTDIR\orva-reader.exe"
    Delete "$INSTDIR\orva-reader-demo.exe"
    Delete "$INSTDIR\orva-card.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\wiring.png"
    Delete "$INSTDIR\serial-wiring.svg"
    Delete "$INSTDIR\board-wiring.svg"
    Delete "$INSTDIR\board\orva-board\orva-board.ino"
    Delete "$INSTDIR\board\orva-board\board_version.h"
    RMDir "$INSTDIR\board\orva-board"
    Delete "$INSTDIR\board\orva-board.hex"
    RMDir "$INSTDIR\board"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$SMPROGRAMS\${APP} (demo card).lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
