# The download for Windows users, made by the Windows build:
#   tavox-VERSION-win64.zip         the programs (tavox.exe, tavox-print.exe,
#                                   the dialog tavox-gui.exe), the README and
#                                   the copyright
#   tavox-VERSION-win64-setup.exe   an installer made with NSIS (makensis),
#                                   when makensis is there
set(tavox_windows_stage ${CMAKE_BINARY_DIR}/windows-package/tavox-${PROJECT_VERSION})
set(tavox_windows_zip ${CMAKE_BINARY_DIR}/tavox-${PROJECT_VERSION}-win64.zip)

# tavox-print.exe, when the front end is built.
set(tavox_print_copy)
set(tavox_print_define)
if(TARGET tavox-print)
  set(tavox_print_copy
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tavox-print> ${tavox_windows_stage}/tavox-print.exe
    COMMAND ${CMAKE_STRIP} ${tavox_windows_stage}/tavox-print.exe)
  set(tavox_print_define -DPRINT_PROGRAM)
endif()

# tavox-gui.exe, when it is built: the installer gives it a Start-menu entry
# with its icon, and takes the icon for itself too.
set(tavox_gui_copy)
set(tavox_gui_defines)
set(tavox_gui_icon)
if(TARGET tavox-gui)
  set(tavox_gui_copy
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tavox-gui> ${tavox_windows_stage}/tavox-gui.exe
    COMMAND ${CMAKE_STRIP} ${tavox_windows_stage}/tavox-gui.exe)
  set(tavox_gui_icon ${CMAKE_BINARY_DIR}/gui-resources/tavox.ico)
  set(tavox_gui_defines -DGUI_PROGRAM -DICON=${tavox_gui_icon})
endif()

add_custom_command(OUTPUT ${tavox_windows_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${tavox_windows_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tavox_windows_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tavox> ${tavox_windows_stage}/tavox.exe
  COMMAND ${CMAKE_STRIP} ${tavox_windows_stage}/tavox.exe
  ${tavox_print_copy}
  ${tavox_gui_copy}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${tavox_windows_stage}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/debian/copyright ${tavox_windows_stage}/COPYRIGHT.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${tavox_windows_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${tavox_windows_stage}/..
          ${CMAKE_COMMAND} -E tar cf ${tavox_windows_zip} --format=zip tavox-${PROJECT_VERSION}
  DEPENDS tavox $<$<TARGET_EXISTS:tavox-print>:tavox-print> $<$<TARGET_EXISTS:tavox-gui>:tavox-gui>
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/debian/copyright
  COMMENT "Packing tavox-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
set(tavox_windows_outputs ${tavox_windows_zip})

find_program(MAKENSIS_PROGRAM makensis)
set(tavox_windows_installer)
if(MAKENSIS_PROGRAM)
  set(tavox_windows_installer ${CMAKE_BINARY_DIR}/tavox-${PROJECT_VERSION}-win64-setup.exe)
  add_custom_command(OUTPUT ${tavox_windows_installer}
    COMMAND ${MAKENSIS_PROGRAM} -V2 -DVERSION=${PROJECT_VERSION} ${tavox_print_define} ${tavox_gui_defines} -DSTAGE=${tavox_windows_stage}
            -DOUTFILE=${tavox_windows_installer} ${PROJECT_SOURCE_DIR}/data/windows/tavox.nsi
    DEPENDS ${tavox_windows_zip} ${PROJECT_SOURCE_DIR}/data/windows/tavox.nsi ${tavox_gui_icon}
    COMMENT "Making tavox-${PROJECT_VERSION}-win64-setup.exe"
    VERBATIM)
  list(APPEND tavox_windows_outputs ${tavox_windows_installer})
endif()
add_custom_target(windows_package ALL DEPENDS ${tavox_windows_outputs})
