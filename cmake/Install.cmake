# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr          (DESTDIR works as usual)
#   cpack --config build/CPackConfig.cmake -G DEB
#
# The programs go to bin/, their manual pages (gzipped, as man reads them)
# to share/man/man1/, the CUPS text filter to lib/cups/filter/ and its
# conversion to share/cups/mime/, the desktop entry and its icon to share/applications/
# and share/icons/hicolor/, the bash completion to
# share/bash-completion/completions/, the copyright and the changelog to
# share/doc/tavox/.
include(GNUInstallDirs)

set(tavox_programs tavox tavox-print tavox-gui tavox-pdf)

# The install takes what the build made. When the build made only part of
# it (ninja tavox), say which file is missing and what to run, before
# anything is copied.
set(built_files ${CMAKE_BINARY_DIR}/compressed/changelog.gz)
foreach(target ${tavox_programs} tavox-texttopdf)
  if(TARGET ${target})
    list(APPEND built_files "$<TARGET_FILE:${target}>")
  endif()
endforeach()
install(CODE "
  foreach(file ${built_files})
    if(NOT EXISTS \${file})
      message(FATAL_ERROR \"\${file} is not built yet: build everything first with cmake --build ${CMAKE_BINARY_DIR}\")
    endif()
  endforeach()")
foreach(program ${tavox_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The CUPS filter for plain text and its line of the conversion table. CUPS
# looks in PREFIX/lib/cups/filter whatever the multiarch library directory
# is, and reads the .convs files of PREFIX/share/cups/mime.
if(TARGET tavox-texttopdf)
  install(TARGETS tavox-texttopdf RUNTIME DESTINATION lib/cups/filter)
  install(FILES data/cups/tavox.convs DESTINATION ${CMAKE_INSTALL_DATADIR}/cups/mime)
endif()

# Manual pages and the changelog, compressed with gzip -9n (no name, no
# time in the header), so that the same sources give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
set(compressed_files)
function(tavox_gzip source name)
  set(copy ${compressed_dir}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_PROGRAM} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set(compressed_files ${compressed_files} ${copy}.gz PARENT_SCOPE)
endfunction()

foreach(program ${tavox_programs})
  set(page ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  if(TARGET ${program} AND EXISTS ${page})
    tavox_gzip(${page} ${program}.1)
    install(FILES ${compressed_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
tavox_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog changelog)
add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})

install(FILES ${compressed_dir}/changelog.gz data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME tavox)

if(TARGET tavox-gui)
  install(FILES data/tavox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/tavox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# One completion script for all the programs, under each name, as
# bash-completion loads a command's script by the command's name.
foreach(program ${tavox_programs})
  if(TARGET ${program})
    install(FILES data/bash-completion/tavox DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
      RENAME ${program})
  endif()
endforeach()

# ---- The Debian package --------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "formatter of plain and Japanese text as PostScript")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tavox turns text files (ASCII, and Japanese in Shift-JIS, EUC, 7-bit JIS
or UTF-8) into one PostScript document of fixed-pitch pages in seven
formats, with line numbers, page headers, ruled lines joined from
box-drawing characters, a logo and a table of contents. tavox-print and
the dialog tavox-gui print the document through CUPS.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A placeholder (example.org is reserved for examples) until the project has
# a real address; data/debian/copyright names the same one.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "tavox developers <maintainers@tavox.example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The libraries the programs link (libcups, Qt 6, fontconfig, the C++ run
# time) come from dpkg-shlibdeps. Ghostscript (gs) and the Mincho font
# render the document; the renderer reads the Adobe-Japan1 CMaps and
# CID-to-Unicode table of poppler-data. The PDF writer embeds subsets of the
# URW base-35 faces and of the Mincho font (HarfBuzz's subsetter) and
# deflates its streams (libdeflate).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ghostscript, fonts-ipafont-mincho, fonts-urw-base35, poppler-data, libharfbuzz-subset0, libdeflate0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
