; The Windows installer: the two programs, the readme and the licences, into
; Program Files for every user or into the user's own programs folder, a Start-menu
; entry and an entry in the list of installed programs; its uninstaller removes
; exactly those. Silent with /S; /D=FOLDER (last, unquoted) sets the folder, and
; /AllUsers or /CurrentUser the kind of install.
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2 -DSTAGE=FOLDER -DICON=FILE -DOUTFILE=FILE zandrel.nsi
;
; STAGE holds exactly the files listed under "Files" below.
; A 64-bit installer: it runs where a 64-bit wine has no 32-bit side, and needs no
; redirection of Program Files and the registry.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "Zandrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

; Every user (Program Files) when the user may, else, or when chosen, just the user.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; The uninstaller finds the kind of install by where its entry was written.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; No "run Zandrel now" box: started from an elevated installer the window would run
; as administrator, where Windows refuses files dropped from the user's Explorer.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\读我.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "The Zandrel developers"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright (c) 2026 The Zandrel developers, MIT License"

Var GivenFolder

Function .onInit
    ; MultiUser sets the default folder of the chosen kind of install, which would
    ; override a folder given with /D=.
    StrCpy $GivenFolder $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $GivenFolder != ""
        StrCpy $INSTDIR $GivenFolder
    ${EndIf}
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

;   RemoveEarlierInstall ROOT MODE
; An earlier install whose entry is under ROOT (HKLM for every user, HKCU for one,
; MODE its MultiUser name) is removed by its own uninstaller, silently and in place,
; unless it is of this kind and in this folder, where the new files replace it. So
; there is always one installed copy, with one entry in the list of programs. One
; that cannot be removed (its uninstaller gone, or needing rights this one lacks)
; stops the install.
!macro RemoveEarlierInstall ROOT MODE
    ReadRegStr $0 ${ROOT} "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIfNot} "$0|${MODE}" == "$INSTDIR|$MultiUser.InstallMode"
        DetailPrint "卸载以前安装在 $0 的 ${PRODUCT}"
        ClearErrors
        ${If} ${FileExists} "$0\uninstall.exe"
            ExecWait '"$0\uninstall.exe" /S /${MODE} _?=$0'
            ; Run in place, the uninstaller cannot delete itself.
            Delete "$0\uninstall.exe"
            RMDir "$0"
        ${EndIf}
        ClearErrors
        ReadRegStr $1 ${ROOT} "${UNINSTALL_KEY}" "InstallLocation"
        ${IfNot} ${Errors}
            MessageBox MB_ICONSTOP "以前安装在 $0 的 ${PRODUCT} 无法卸载，请先从“程序和功能”中卸载它。" /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
!macroend

Section "Zandrel"
    !insertmacro RemoveEarlierInstall HKLM AllUsers
    !insertmacro RemoveEarlierInstall HKCU CurrentUser
    SetOutPath "$INSTDIR"
    ; Files
    File "${STAGE}/zandrel.exe"
    File "${STAGE}/zandrel-cli.exe"
    File "${STAGE}/读我.txt"
    File "${STAGE}/readme-en.txt"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/LICENSE-Qt.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The link's working folder is the current one: for one user, the user's Documents,
    ; where the first dialog opens. A link for every user cannot name one user's
    ; folder; it starts in the install folder, which the window leaves for the
    ; Documents of whoever started it.
    ${If} $MultiUser.InstallMode == "CurrentUser"
        SetOutPath "$DOCUMENTS"
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zandrel.exe" "" "$INSTDIR\zandrel.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Zandrel developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zandrel.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there: files the user added, and the folder with
; them, stay.
Section "Uninstall"
    Delete "$INSTDIR\zandrel.exe"
    Delete "$INSTDIR\zandrel-cli.exe"
    Delete "$INSTDIR\读我.txt"
    Delete "$INSTDIR\readme-en.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\LICENSE-Qt.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
