# Install rules and the Debian package. Included last by the top
# CMakeLists.txt.
#
# Where things go, under the prefix (GNU install folders):
#   bin/ambrelune                       launcher: picks the folder the show runs in;
#                                       games/ambrelune under /usr and /usr/local
#   libexec/ambrelune/ambrelune         the show itself
#   share/ambrelune/but_tonight.mp3     the music it plays from its working folder
#   share/applications/ambrelune.desktop, share/icons/hicolor/*/apps/ambrelune.*
#   share/man/man6/ambrelune.6.gz, share/doc/ambrelune/{copyright,changelog.gz}
# and, when the capture tool is part of the build, its launcher beside the
# show's, libexec/ambrelune/ambrelune-capture, share/man/man1/ambrelune-capture.1.gz.
#
# The launchers, the menu entry and the manual pages depend on the prefix of
# the install (cmake --install --prefix, or /usr inside the package), so
# they are filled in and placed when installing: see install_configured.cmake.
include(GNUInstallDirs)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/windows.cmake)
endif()

set(AMBRELUNE_SHOW_DIR ${CMAKE_INSTALL_LIBEXECDIR}/ambrelune)
set(AMBRELUNE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ambrelune)
set(AMBRELUNE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/ambrelune)
set(packaging_source ${CMAKE_CURRENT_LIST_DIR})
set(packaging_build ${CMAKE_BINARY_DIR}/packaging)

# --- the show ------------------------------------------------------------------
install(TARGETS ambrelune RUNTIME DESTINATION ${AMBRELUNE_SHOW_DIR})
if(EXISTS ${AMBRELUNE_ROOT}/assets/but_tonight.mp3)
  install(FILES ${AMBRELUNE_ROOT}/assets/but_tonight.mp3 DESTINATION ${AMBRELUNE_DATA_DIR})
endif()

foreach(size 16 32 48 64 128 256)
  install(FILES ${AMBRELUNE_ROOT}/assets/icons/ambrelune_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ambrelune.png)
endforeach()
install(FILES ${AMBRELUNE_ROOT}/assets/icons/ambrelune.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${packaging_source}/copyright DESTINATION ${AMBRELUNE_DOC_DIR})

# A native Debian package keeps its history as changelog.gz; its first entry
# names the version being packaged.
file(STRINGS ${packaging_source}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^ambrelune \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION}")
endif()

# Filled in and installed at install time, for that install's prefix.
function(ambrelune_install_configured)
  cmake_parse_arguments(ARG "" "" "LAUNCHERS;MANUALS" ${ARGN})
  string(CONCAT code
    "set(AMBRELUNE_PACKAGING \"${packaging_source}\")\n"
    "set(AMBRELUNE_STAGE \"${packaging_build}/stage\")\n"
    "set(AMBRELUNE_VERSION \"${PROJECT_VERSION}\")\n"
    "set(AMBRELUNE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")\n"
    "set(AMBRELUNE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")\n"
    "set(AMBRELUNE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")\n"
    "set(AMBRELUNE_SHOW_DIR \"${AMBRELUNE_SHOW_DIR}\")\n"
    "set(AMBRELUNE_DOC_DIR \"${AMBRELUNE_DOC_DIR}\")\n"
    "set(AMBRELUNE_LAUNCHERS ${ARG_LAUNCHERS})\n"
    "set(AMBRELUNE_MANUALS ${ARG_MANUALS})\n"
    "include(\"${packaging_source}/install_configured.cmake\")\n")
  install(CODE "${code}")
endfunction()

# --- the capture tool, when the build has it; the package settings ------------------
# Deferred to the end of the top folder, so it sees the target wherever the
# capture's folder is added. The capture runs the ffmpeg program to encode,
# which no link shows: the package recommends it (the show needs none).
function(ambrelune_finish_install)
  if(TARGET ambrelune-capture)
    install(TARGETS ambrelune-capture RUNTIME DESTINATION ${AMBRELUNE_SHOW_DIR})
    ambrelune_install_configured(LAUNCHERS ambrelune ambrelune-capture
      MANUALS ambrelune.6 ambrelune-capture.1)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
  else()
    ambrelune_install_configured(LAUNCHERS ambrelune MANUALS ambrelune.6)
  endif()
  include(CPack)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ambrelune_finish_install)

# --- removing a cmake --install ---------------------------------------------------
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${packaging_source}/uninstall.cmake
  COMMENT "Removing the files of the last install")

# --- the Debian package -----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ambrelune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ambrelune developers")
set(CPACK_PACKAGE_CONTACT "Ambrelune developers <dev@ambrelune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running real-time 3D show with music")
# Lines of the extended description stay within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Ambrelune opens an OpenGL window, starts its music and plays a fixed"
  "43-second sequence of additive, glowing effects: a drifting field of ring"
  "sprites, a turning lattice of ring cubes, photo collages and a title card"
  "over a checkerboard tunnel between letterbox bars. It is watched, not"
  "operated: Esc quits, F1 switches between fullscreen and a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the libraries the executables link, as dpkg-shlibdeps
# finds them, and libGL.so.1, which SDL opens at run time for its GLX
# contexts and no link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack's install leaves the manifest of the user's own install as it was.
set(CPACK_AMBRELUNE_MANIFEST ${CMAKE_BINARY_DIR}/install_manifest.txt)
set(CPACK_INSTALL_SCRIPTS ${packaging_source}/cpack_manifest.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging_source}/cpack_manifest.cmake)
# include(CPack) comes with the capture's settings above, at the end.

# --- test: install, run, package ---------------------------------------------------
if(BUILD_TESTING)
  add_test(NAME install_and_package
    COMMAND bash ${AMBRELUNE_ROOT}/scripts/test-install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_and_package PROPERTIES TIMEOUT 150 RUN_SERIAL TRUE LABELS install)
endif()
