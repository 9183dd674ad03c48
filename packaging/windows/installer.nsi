; The Windows installer, built on Linux by cmake/make-dist.cmake:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DVERSION_QUAD=1.0.0.0 -DICON=<program icon>
;            -DSTAGE=<folder with the three files> -DOUTFILE=<setup.exe> installer.nsi
; Installs for all users into Program Files, adds one Start-menu shortcut and one entry in
; Programs and Features. Installing over an earlier install first runs that install's own
; uninstaller, so no file of the old version stays behind. The uninstaller deletes exactly the
; files, shortcut and key made here; a file the user put in the folder stays, and so does the
; folder then.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Vantrel加密记事本"
!define PUBLISHER "Vantrel工作室"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VantrelNotepad"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vantrel Notepad"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER} 版权所有"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantrel-notepad.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\使用说明.html"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Removes an earlier install through its own uninstaller, run in place (_?=) so that this waits
; for it; the old uninstaller cannot delete itself that way, so it is deleted here.
Function RemovePreviousInstall
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "卸载旧版本：$0"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    ${If} $1 != 0
      MessageBox MB_ICONSTOP "无法卸载 $0 中的旧版本（错误 $1）。" /SD IDOK
      Abort
    ${EndIf}
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}
FunctionEnd

; Adds the size of one file, in KiB rounded up, to $R0.
!macro AddFileSize path
  FileOpen $1 "${path}" r
  FileSeek $1 0 END $2
  FileClose $1
  IntOp $2 $2 + 1023
  IntOp $2 $2 / 1024
  IntOp $R0 $R0 + $2
!macroend

Section
  SetShellVarContext all
  Call RemovePreviousInstall

  SetOutPath "$INSTDIR"
  File "${STAGE}/vantrel-notepad.exe"
  File "${STAGE}/vantrel-seal.exe"
  File "${STAGE}/使用说明.html"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\vantrel-notepad.exe" "" "$INSTDIR\vantrel-notepad.exe" 0

  StrCpy $R0 0
  !insertmacro AddFileSize "$INSTDIR\vantrel-notepad.exe"
  !insertmacro AddFileSize "$INSTDIR\vantrel-seal.exe"
  !insertmacro AddFileSize "$INSTDIR\使用说明.html"
  !insertmacro AddFileSize "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantrel-notepad.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section Uninstall
  SetShellVarContext all
  Delete "$INSTDIR\vantrel-notepad.exe"
  Delete "$INSTDIR\vantrel-seal.exe"
  Delete "$INSTDIR\使用说明.html"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: a file the user put there keeps the folder.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
