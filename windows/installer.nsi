; The Windows installer of Quenwick Varolune (makensis 3.08, Unicode).
;
; Installs the program for the current user only, with no administrator
; rights: into "$LOCALAPPDATA\Programs\Quenwick Varolune", with a shortcut in
; the user's Start menu, an uninstaller beside the program and the entry in
; Add/Remove Programs under HKCU. Silent with /S (the uninstaller too).
;
; The build runs it (windows/installer.cmake), with these definitions:
;   TARGET        makensis target: x86-unicode (32-bit) or amd64-unicode (64-bit)
;   PROGRAM       the built program to install
;   PROGRAM_NAME  its file name in the installation folder
;   NAMES         the program's generated form resources, whose
;                 VAROLUNE_PRODUCT_NAME and VAROLUNE_COMPANY_NAME give the
;                 product's name and its maker
;   VERSION       the project's version (e.g. 1.0); VERSION_QUAD, the same
;                 in four numbers (1.0.0.0) for the version resource
;   ARP_KEY       the key of the Add/Remove Programs entry under HKCU
;   ICON          the program's icon (.ico), for installer and uninstaller
;   OUTFILE       the installer to write
;   OLDEST_WINDOWS, OLDEST_WINDOWS_MAJOR, OLDEST_WINDOWS_MINOR
;                 the oldest Windows the program runs on (e.g. "Windows
;                 Vista", 6, 0): on an older one the installer says so and
;                 installs nothing
;
; Not done here: installing for all users, choosing Start menu folders, and
; the prediction log: it lives in the Windows directory, belongs to the user
; and stays when the program is uninstalled.

!macro Required name
    !ifndef ${name}
        !error "makensis needs -D${name}=... (see the top of installer.nsi)"
    !endif
!macroend
!insertmacro Required TARGET
!insertmacro Required PROGRAM
!insertmacro Required PROGRAM_NAME
!insertmacro Required NAMES
!insertmacro Required VERSION
!insertmacro Required VERSION_QUAD
!insertmacro Required ARP_KEY
!insertmacro Required ICON
!insertmacro Required OUTFILE
!insertmacro Required OLDEST_WINDOWS
!insertmacro Required OLDEST_WINDOWS_MAJOR
!insertmacro Required OLDEST_WINDOWS_MINOR
; The oldest Windows as one number, major * 256 + minor.
!define /math OLDEST_WINDOWS_MAJOR256 ${OLDEST_WINDOWS_MAJOR} * 256
!define /math OLDEST_WINDOWS_NUMBER ${OLDEST_WINDOWS_MAJOR256} + ${OLDEST_WINDOWS_MINOR}

; The names the program itself carries, from its forms.
!searchparse /file "${NAMES}" '#define VAROLUNE_PRODUCT_NAME "' PRODUCT '"'
!searchparse /file "${NAMES}" '#define VAROLUNE_COMPANY_NAME "' PUBLISHER '"'

Target ${TARGET}
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A second installation goes where the first one is.
InstallDirRegKey HKCU "${ARP_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_NAME}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The product states no copyright, so the version resource has none.
!pragma warning disable 9100
VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

Function .onInit
    ; The program would not start on a Windows older than the oldest it
    ; supports: nothing is installed there (silently too, with exit code 2).
    ${WinVerGetMajor} $0
    ${WinVerGetMinor} $1
    IntOp $0 $0 * 256
    IntOp $0 $0 + $1
    ${If} $0 < ${OLDEST_WINDOWS_NUMBER}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs ${OLDEST_WINDOWS} or a later Windows." /SD IDOK
        Abort
    ${EndIf}
    ; Shortcuts and $LOCALAPPDATA of the user who runs the installer.
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM_NAME}" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The shortcut starts the program in its own folder.
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM_NAME}"

    WriteRegStr HKCU "${ARP_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${ARP_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${ARP_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${ARP_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_NAME}"
    WriteRegStr HKCU "${ARP_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${ARP_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${ARP_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${ARP_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${ARP_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\${PROGRAM_NAME}"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Only when empty: whatever the user put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${ARP_KEY}"
SectionEnd
