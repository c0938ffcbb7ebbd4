# Runs at install time (from cmake_install.cmake): fills in the launchers,
# the menu entry and the manual pages with the folders of this install's
# prefix, then installs them, the pages and the changelog gzipped as Debian
# wants them (-9, no name or time stamp inside, so equal builds give equal
# bytes).

# A folder of GNUInstallDirs, relative to the prefix unless set absolute.
function(installed_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# Games of the system and of the local administrator go to games/ (the
# FHS's /usr/games and /usr/local/games, both on Debian's PATH); any other
# prefix, such as ~/.local, keeps its commands in bin/.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
  installed_path(LAUNCHER_DIR "games")
else()
  installed_path(LAUNCHER_DIR "${AMBRELUNE_BINDIR}")
endif()
installed_path(DATA_DIR "${AMBRELUNE_DATADIR}/ambrelune")
installed_path(SHOW_DIR "${AMBRELUNE_SHOW_DIR}")
set(launcher "${LAUNCHER_DIR}/ambrelune")
set(PROJECT_VERSION "${AMBRELUNE_VERSION}")

# The menu runs the launcher by its full path: a prefix such as ~/.local
# may have its bin folder off the desktop session's PATH. Exec quotes a path
# with characters outside the plain set, escaping the characters that a
# desktop entry's Exec key reserves inside quotes.
set(DESKTOP_EXEC "${launcher}")
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(DESKTOP_EXEC_COMMAND "${launcher}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${launcher}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(DESKTOP_EXEC_COMMAND "\"${quoted}\"")
endif()

# One stage folder per prefix, so two installs at once do not share files.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(stage "${AMBRELUNE_STAGE}/${prefix_key}")
file(MAKE_DIRECTORY "${stage}")

find_program(GZIP gzip REQUIRED)
function(gzip_into source target)
  execute_process(COMMAND "${GZIP}" -9 -n -c "${source}"
    OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed")
  endif()
endfunction()

# The launchers find the show and its music from their own place, so an
# installed tree still works when it is moved as a whole.
file(RELATIVE_PATH DATA_FROM_LAUNCHER "${LAUNCHER_DIR}" "${DATA_DIR}")
file(RELATIVE_PATH SHOW_DIR_FROM_LAUNCHER "${LAUNCHER_DIR}" "${SHOW_DIR}")
foreach(name IN LISTS AMBRELUNE_LAUNCHERS)
  configure_file("${AMBRELUNE_PACKAGING}/${name}.sh.in" "${stage}/${name}" @ONLY)
  file(INSTALL "${stage}/${name}" DESTINATION "${LAUNCHER_DIR}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

configure_file("${AMBRELUNE_PACKAGING}/ambrelune.desktop.in" "${stage}/ambrelune.desktop" @ONLY)
installed_path(applications "${AMBRELUNE_DATADIR}/applications")
file(INSTALL "${stage}/ambrelune.desktop" DESTINATION "${applications}")

# The show's page points to the capture's page where that is installed too.
list(FIND AMBRELUNE_MANUALS "ambrelune-capture.1" capture_manual)
if(capture_manual GREATER -1)
  set(SEE_ALSO ".SH SEE ALSO\n.BR ambrelune\\-capture (1)")
else()
  set(SEE_ALSO ".\\\" The capture tool is not part of this install.")
endif()

foreach(manual IN LISTS AMBRELUNE_MANUALS)
  string(REGEX MATCH "[0-9]+$" section "${manual}")
  configure_file("${AMBRELUNE_PACKAGING}/${manual}.in" "${stage}/${manual}" @ONLY)
  gzip_into("${stage}/${manual}" "${stage}/${manual}.gz")
  installed_path(man_dir "${AMBRELUNE_MANDIR}/man${section}")
  file(INSTALL "${stage}/${manual}.gz" DESTINATION "${man_dir}")
endforeach()

gzip_into("${AMBRELUNE_PACKAGING}/changelog" "${stage}/changelog.gz")
installed_path(doc_dir "${AMBRELUNE_DOC_DIR}")
file(INSTALL "${stage}/changelog.gz" DESTINATION "${doc_dir}")
