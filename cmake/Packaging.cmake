# What `cmake --install` puts where, and the Debian package that CPack makes of it.
#
#   bin/velmor, bin/velmor-cli, bin/velmor-sim
#   share/applications/velmor.desktop         the dialog in the desktop's application menu
#   share/icons/hicolor/128x128/apps/velmor.png (and scalable/apps/velmor.svg when there is one)
#   share/man/man1/velmor.1.gz, velmor-cli.1.gz, velmor-sim.1.gz
#   share/doc/velmor/README.md, copyright, changelog.gz

# The dialog (app/) and velmor-cli (cli/) install themselves.
if(TARGET velmor-sim)
  install(TARGETS velmor-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${CMAKE_SOURCE_DIR}/res/velmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The dialog's own icon 128 is the menu icon.
foreach(candidate res/icon128.png res/icons/velmor.png res/icons/icon128.png)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${candidate})
    install(FILES ${CMAKE_SOURCE_DIR}/${candidate}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME velmor.png)
    break()
  endif()
endforeach()
foreach(candidate res/velmor.svg res/icons/velmor.svg)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${candidate})
    install(FILES ${CMAKE_SOURCE_DIR}/${candidate}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velmor.svg)
    break()
  endif()
endforeach()

# Man pages go in compressed, as Debian wants them.
find_program(VELMOR_GZIP gzip REQUIRED)
set(man_pages)
foreach(page velmor.1 velmor-cli.1 velmor-sim.1)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(filled ${CMAKE_BINARY_DIR}/man/${page})
  set(compressed ${filled}.gz)
  # velmor-cli's page takes its list of writable fields from the program's own help.
  if(page STREQUAL "velmor-cli.1" AND TARGET velmor-cli)
    add_custom_command(OUTPUT ${filled}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:velmor-cli> -DIN=${source} -DOUT=${filled}
              -P ${CMAKE_SOURCE_DIR}/cmake/ManFields.cmake
      DEPENDS ${source} velmor-cli ${CMAKE_SOURCE_DIR}/cmake/ManFields.cmake
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${filled}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${filled}
      DEPENDS ${source}
      VERBATIM)
  endif()
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${VELMOR_GZIP} -9nfk ${filled}
    DEPENDS ${filled}
    VERBATIM)
  list(APPEND man_pages ${compressed})
endforeach()
add_custom_target(velmor_man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Who answers for the package: the project's address, not a person's. A real release sets its own.
set(VELMOR_MAINTAINER "velmor developers <velmor-dev@example.org>" CACHE STRING
    "The Debian package's Maintainer field: a name and an address in angle brackets")
# The copyright file (machine-readable) and the changelog that Debian wants beside every
# package's documentation, compressed; a native package (no Debian revision in its version) calls
# it changelog.gz. Dated when the build is configured (by SOURCE_DATE_EPOCH when that is set, for
# a reproducible package).
string(TIMESTAMP VELMOR_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP VELMOR_COPYRIGHT_YEAR "%Y" UTC)
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_dir}/changelog.gz
  COMMAND ${VELMOR_GZIP} -9nfk ${debian_dir}/changelog
  DEPENDS ${debian_dir}/changelog
  VERBATIM)
add_custom_target(velmor_package_docs ALL DEPENDS ${debian_dir}/changelog.gz)
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "velmor developers")
set(CPACK_PACKAGE_CONTACT "${VELMOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for a marine AIS unit on a serial port")
set(CPACK_PACKAGE_DESCRIPTION "Reads and writes the identity, static and voyage data and vendor settings
of an AIS unit over a serial port: a dialog (velmor), a command-line
companion for scripts (velmor-cli) and a simulated unit on a pseudo-terminal
for trying both without hardware (velmor-sim).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The xcb platform plugin is only a recommendation of the Qt GUI library; without it the dialog
# cannot open a window. The font gives the Chinese texts their glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
find_program(VELMOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMOR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # adds libc6, libstdc++6 and friends with their versions
endif()
include(CPack)
