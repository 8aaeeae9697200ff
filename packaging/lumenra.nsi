; The Windows installer lumenra-<version>-setup.exe, built by scripts/package-windows:
;   makensis -INPUTCHARSET UTF8 -DSTAGE=<folder of the zip's files> -DVERSION=1.0.0
;            -DFILEVERSION=1.0.0.<commits> -DICON=app/resources/lumenra.ico
;            -DOUTFILE=<setup.exe> packaging/lumenra.nsi
; A per-user install without administrator rights into a folder the user may write
; (the program keeps its settings, lists and run.log beside itself): Start-menu entries
; for the window and the read-me, an optional desktop shortcut, and an uninstaller
; listed under 设置 → 应用 that asks before it removes the user's settings and lists.
; Silent: setup.exe /S [/D=folder]; uninstall.exe /S keeps the user's files,
; uninstall.exe /S /PURGE removes them too.

; A 64-bit installer, like the programs it installs.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Lumenra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumenra"

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} 安装"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lumenra"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${FILEVERSION}"

VIProductVersion "${FILEVERSION}"
VIFileVersion "${FILEVERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "Lumenra 大智慧自定义数据导入"
VIAddVersionKey /LANG=2052 "FileDescription" "Lumenra 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "Lumenra"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright © Lumenra"
VIAddVersionKey /LANG=2052 "FileVersion" "${FILEVERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${FILEVERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "欢迎安装 ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Lumenra 把您整理好的制表符分隔文本文件导入大智慧的自定义数据（USERDATA\SelfData）。$\r$\n$\r$\n程序安装在您自己的用户文件夹中，不需要管理员权限；设置、列表和 run.log 保存在程序文件夹里。$\r$\n$\r$\n点击“下一步”继续。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumenra.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Lumenra"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\说明.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "查看说明"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Lumenra（必需）" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Lumenra"
  CreateShortCut "$SMPROGRAMS\Lumenra\Lumenra.lnk" "$INSTDIR\lumenra.exe" "" "$INSTDIR\lumenra.exe" 0
  CreateShortCut "$SMPROGRAMS\Lumenra\说明.lnk" "$INSTDIR\说明.txt"
  CreateShortCut "$SMPROGRAMS\Lumenra\卸载 Lumenra.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lumenra 大智慧自定义数据导入"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${FILEVERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Lumenra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumenra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" SecDesktop
  SetShellVarContext current
  CreateShortCut "$DESKTOP\Lumenra.lnk" "$INSTDIR\lumenra.exe" "" "$INSTDIR\lumenra.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "窗口程序 lumenra.exe、命令行程序 lumenra-cli.exe、示例文件和说明，以及开始菜单中的快捷方式。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个 Lumenra 的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The user's own files beside the program: settings, lists, logs, rules and TDX blocks.
!macro RemoveUserFiles
  Delete "$INSTDIR\Lumenra_setup.ini"
  Delete "$INSTDIR\lhb_setup.ini"
  Delete "$INSTDIR\odl.ini"
  Delete "$INSTDIR\文件列表.txt"
  Delete "$INSTDIR\文件列表2.txt"
  Delete "$INSTDIR\文件列表3.txt"
  Delete "$INSTDIR\run.log"
  Delete "$INSTDIR\操作记录.txt"
  Delete "$INSTDIR\tmp.txt"
  Delete "$INSTDIR\stock.dat"
  RMDir /r "$INSTDIR\plug"
  RMDir /r "$INSTDIR\T0002"
!macroend

Section "Uninstall"
  SetShellVarContext current
  ; The files the installer put there, and nothing else.
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\说明.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\示例"
  Delete "$SMPROGRAMS\Lumenra\Lumenra.lnk"
  Delete "$SMPROGRAMS\Lumenra\说明.lnk"
  Delete "$SMPROGRAMS\Lumenra\卸载 Lumenra.lnk"
  RMDir "$SMPROGRAMS\Lumenra"
  Delete "$DESKTOP\Lumenra.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PURGE" $R1
  ${IfNot} ${Errors}
    !insertmacro RemoveUserFiles
  ${ElseIfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "是否同时删除您的设置和列表？$\r$\n$\r$\n（Lumenra_setup.ini、文件列表.txt、文件列表2.txt、文件列表3.txt、run.log、操作记录.txt、采集规则 plug 文件夹等，位于 $INSTDIR）$\r$\n$\r$\n选择“否”将保留这些文件，以后重新安装时继续使用。" IDNO keep
    !insertmacro RemoveUserFiles
    keep:
  ${EndIf}
  ; Empty only when nothing of the user's is left.
  RMDir "$INSTDIR"
SectionEnd
