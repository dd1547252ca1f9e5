; The Windows installer of KPLX Zorvane, built by scripts/build-windows.sh with Debian's NSIS:
;   makensis -DVERSION=1.0.0 -DFILES=<folder of files.nsh and unfiles.nsh> -DICON=<.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
; It installs for all users into Program Files (administrator rights) or for the player alone
; into their own programs folder, as the player chooses (silently: /S with /AllUsers or
; /CurrentUser). It adds a Start-menu entry and registers its uninstaller in the system's list of
; programs; the uninstaller removes exactly the files, entry and keys the installer made, and a
; folder only when nothing else is left in it.
Unicode true
; The game is a 64-bit program: a 64-bit installer sees the 64-bit Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "KPLX Zorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KPLX Zorvane"

Name "${NAME}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 the KPLX Zorvane developers"

; An administrator is asked to elevate (for Program Files); anyone else installs for themselves.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
; Where an earlier install went, so that installing again, and the uninstaller, find it.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\zorvane.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "KPLX Zorvane"
    ; The game's files: bin\ with the game and OpenAL, Assets\Textures\, README.txt.
    !include "${FILES}\files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Started in bin\, as from the zip; the game finds its pictures from there.
    SetOutPath "$INSTDIR\bin"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\bin\zorvane.exe" "" \
        "$INSTDIR\bin\zorvane.exe" 0 SW_SHOWNORMAL "" "Roll the ball to the exit flag"

    ; SHCTX: HKLM when installed for all users, HKCU for the player alone.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the KPLX Zorvane developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\zorvane.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; Only what the installer put there, each by name: a folder the player chose may hold more.
    !include "${FILES}\unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ${If} $MultiUser.InstallMode == "CurrentUser"
        ; The player's own programs folder, made for the game when it was the first there.
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; This uninstaller runs from a copy in a folder of its own under TEMP, which it cannot remove
    ; while it runs: Windows removes it at the next start.
    RMDir /REBOOTOK "$EXEDIR"
SectionEnd
