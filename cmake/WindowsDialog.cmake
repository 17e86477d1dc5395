# tavox-gui.exe, the Windows dialog, and its resources, all made at build
# time: the dialog template by tavox-dialog-rc from the dialog's table
# (built for the build machine with its own C++ compiler), icon 103 from
# data/tavox.svg in the sizes Windows shows (rsvg-convert, icotool), and the
# manifest; windres compiles them.
# The dialog prints through the Windows spooler of the front end's build.
if(NOT TARGET tavox_winspool)
  return()
endif()
find_program(TAVOX_HOST_CXX NAMES c++ g++ REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(gui_resources ${CMAKE_BINARY_DIR}/gui-resources)
set(host_generator ${gui_resources}/tavox-dialog-rc)
set(generator_sources
  ${PROJECT_SOURCE_DIR}/src/programs/tavox_dialog_rc.cpp
  ${PROJECT_SOURCE_DIR}/src/frontend/dialog_template.cpp
  ${PROJECT_SOURCE_DIR}/src/frontend/dialog_resource.cpp)
add_custom_command(OUTPUT ${host_generator}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gui_resources}
  COMMAND ${TAVOX_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}/src -o ${host_generator}
          ${generator_sources}
  DEPENDS ${generator_sources} ${PROJECT_SOURCE_DIR}/src/frontend/dialog_template.h
          ${PROJECT_SOURCE_DIR}/src/frontend/dialog_resource.h ${PROJECT_SOURCE_DIR}/src/frontend/texts.h
  COMMENT "Building tavox-dialog-rc for the build machine"
  VERBATIM)
add_custom_command(OUTPUT ${gui_resources}/dialog.rc
  COMMAND ${host_generator} ${gui_resources}/dialog.rc
  DEPENDS ${host_generator}
  COMMENT "Writing the dialog template from the dialog's table"
  VERBATIM)

set(icon_sizes 16 24 32 48 256)
set(icon_images)
foreach(size IN LISTS icon_sizes)
  add_custom_command(OUTPUT ${gui_resources}/tavox-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gui_resources}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${gui_resources}/tavox-${size}.png ${PROJECT_SOURCE_DIR}/data/tavox.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/data/tavox.svg
    VERBATIM)
  list(APPEND icon_images ${gui_resources}/tavox-${size}.png)
endforeach()
# The large image kept as PNG, as Windows keeps its own 256-pixel icons.
list(FILTER icon_images EXCLUDE REGEX "-256\\.png$")
add_custom_command(OUTPUT ${gui_resources}/tavox.ico
  COMMAND ${ICOTOOL} -c -o ${gui_resources}/tavox.ico ${icon_images} --raw=${gui_resources}/tavox-256.png
  DEPENDS ${icon_images} ${gui_resources}/tavox-256.png
  COMMENT "Making tavox.ico"
  VERBATIM)

math(EXPR tavox_manifest_minor "${PROJECT_VERSION_MINOR} + 0")
set(tavox_manifest_version ${PROJECT_VERSION_MAJOR}.${tavox_manifest_minor}.0.0)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/tavox-gui.manifest.in ${gui_resources}/tavox-gui.manifest @ONLY)

add_custom_command(OUTPUT ${gui_resources}/tavox-gui-resources.o
  COMMAND ${CMAKE_RC_COMPILER} -I${gui_resources} -O coff -o ${gui_resources}/tavox-gui-resources.o
          ${PROJECT_SOURCE_DIR}/data/windows/tavox-gui.rc
  DEPENDS ${PROJECT_SOURCE_DIR}/data/windows/tavox-gui.rc ${gui_resources}/dialog.rc ${gui_resources}/tavox.ico
          ${gui_resources}/tavox-gui.manifest
  COMMENT "Compiling tavox-gui.exe's resources"
  VERBATIM)

# The dialog's pieces: settings, log, choosers, the worker job, the dialog.
set(win32_dir ${PROJECT_SOURCE_DIR}/src/frontend/win32)
add_library(tavox_win32 STATIC ${win32_dir}/registry_settings.cpp ${win32_dir}/list_box_log.cpp
  ${win32_dir}/message_boxes.cpp ${win32_dir}/file_chooser.cpp ${win32_dir}/printer_chooser.cpp
  ${win32_dir}/worker_job.cpp ${win32_dir}/main_dialog.cpp)
target_link_libraries(tavox_win32 PUBLIC tavox_winspool tavox_dialog_template comdlg32 comctl32)
target_compile_definitions(tavox_win32 PUBLIC UNICODE _UNICODE)

add_executable(tavox-gui WIN32 ${PROJECT_SOURCE_DIR}/src/programs/tavox_gui_windows.cpp
  ${gui_resources}/tavox-gui-resources.o)
target_link_libraries(tavox-gui PRIVATE tavox_win32)
target_link_options(tavox-gui PRIVATE -municode)
target_compile_definitions(tavox-gui PRIVATE UNICODE _UNICODE)
