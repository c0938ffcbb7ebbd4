; The Windows installer of the show, made by makensis (Debian's nsis) from
; the files of the Windows build. It installs into Program Files\Ambrelune,
; makes a Start-menu entry for all users and registers its uninstaller
; under Add/Remove Programs; /S installs (and uninstalls) without a word.
; The build passes in (packaging/windows/windows.cmake):
;   VERSION    the project version, 1.2.3
;   FILES      the folder with ambrelune.exe, but_tonight.mp3, LICENSE, README.txt
;   ICON       the show's icon file
;   OUTFILE    the installer to write
; No time of the build goes in: files keep no dates (SetDateSave off), so
; the same files give the same installer.

Unicode true
; 64-bit stubs: the installer runs where the 64-bit show runs, and sees the
; 64-bit Program Files and registry as they are.
Target amd64-unicode
SetCompressor /SOLID lzma
SetDateSave off

!include FileFunc.nsh

!define PRODUCT "Ambrelune"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ambrelune"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=1033 "CompanyName" "Ambrelune developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 The Ambrelune developers. zlib licence."

LicenseData "${FILES}\LICENSE"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The Start-menu entry and the registration are for all users, as the
; program is installed for all of them.
Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Ambrelune"
  SetOutPath "$INSTDIR"
  File "${FILES}\ambrelune.exe"
  File "${FILES}\but_tonight.mp3"
  File "${FILES}\LICENSE"
  File "${FILES}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The show reads its music from the folder it starts in: the entry starts
  ; it in the installation folder (the output path is the shortcut's).
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ambrelune.exe" "" "$INSTDIR\ambrelune.exe" 0 \
    SW_SHOWNORMAL "" "A self-running real-time 3D show"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Ambrelune developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ambrelune.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes: a file of the viewer's own in the
; folder keeps it (and the folder) in place.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\ambrelune.exe"
  Delete "$INSTDIR\but_tonight.mp3"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
