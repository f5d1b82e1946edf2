# The Windows installer (NSIS) and a zip of the same files. The installer puts the binaries into
# Program Files\Zelvor with administrator rights, runs "zelvor.exe install" once they are there,
# and adds a Start-menu entry and an entry under installed programs. Its uninstaller runs
# "zelvor.exe uninstall" first, tells Explorer the associations changed so that it lets go of
# the extension, and leaves files still in use to be removed on restart. /S makes both silent.
install(TARGETS ${shipped} RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)

zelvor_target_named(zelvor main_program)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zelvor)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Zelvor)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Zelvor)
set(CPACK_NSIS_DISPLAY_NAME Zelvor)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/app/resources/zelvor.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/app/resources/zelvor.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# No licence has been chosen yet: nothing to agree to (LICENSE is installed and says so).
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
# A 64-bit installer for 64-bit binaries: it sees the 64-bit registry and Program Files, and runs
# where only 64-bit Windows programs can (Wine without its 32-bit half).
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")

set(install_commands [=[
  ; Size shown under installed programs, in KB.
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvor" "EstimatedSize" $0
]=])
set(uninstall_commands "")
set(delete_icons "")
set(CPACK_NSIS_INSTALLED_ICON_NAME Uninstall.exe)
if(main_program)
  set(CPACK_NSIS_CREATE_ICONS_EXTRA [=[
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zelvor.lnk" "$INSTDIR\zelvor.exe"
]=])
  set(delete_icons [=[
  Delete "$SMPROGRAMS\$MUI_TEMP\Zelvor.lnk"
]=])
  set(CPACK_NSIS_INSTALLED_ICON_NAME zelvor.exe)
  string(APPEND install_commands [=[
  ; Registers the extension and the player plug-in and writes the .zlv association.
  ExecWait '"$INSTDIR\zelvor.exe" install'
]=])
  string(APPEND uninstall_commands [=[
  ExecWait '"$INSTDIR\zelvor.exe" uninstall'
]=])
endif()
string(APPEND uninstall_commands [=[
  ; SHCNE_ASSOCCHANGED: Explorer rereads the associations and frees extensions it no longer uses.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0x1000, p 0, p 0)'
]=])
foreach(dll ZelvorExtension Tesmora)
  zelvor_target_named(${dll} target)
  if(target)
    string(APPEND uninstall_commands "  Delete /REBOOTOK \"$INSTDIR\\${dll}.dll\"\n")
  endif()
endforeach()
string(APPEND uninstall_commands [=[
  IfRebootFlag 0 +2
    MessageBox MB_OK|MB_ICONINFORMATION "Zelvor: files still in use are removed when Windows restarts." /SD IDOK
]=])
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "${install_commands}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${uninstall_commands}")
# The Start-menu entry goes, and the folder too once the files left for the restart are gone.
string(APPEND delete_icons [=[
  RMDir /REBOOTOK "$INSTDIR"
]=])
set(CPACK_NSIS_DELETE_ICONS_EXTRA "${delete_icons}")
