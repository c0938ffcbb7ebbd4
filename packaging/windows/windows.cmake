# The Windows build's release files beside the executable: README.txt and
# LICENSE with Windows line endings in show/, the folder the zip is made of,
# and the target `installer`, which makes the NSIS installer of that folder
# (installer.nsi). Included by packaging/install.cmake in a Windows build.
set(windows_show ${CMAKE_BINARY_DIR}/show)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${windows_show}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${AMBRELUNE_ROOT}/LICENSE ${windows_show}/LICENSE @ONLY NEWLINE_STYLE CRLF)

set(AMBRELUNE_INSTALLER ${CMAKE_BINARY_DIR}/ambrelune-${PROJECT_VERSION}-win64-setup.exe)
find_program(MAKENSIS makensis)
if(MAKENSIS)
  # makensis takes Windows-style paths on Linux too: folders joined with "\".
  add_custom_command(OUTPUT ${AMBRELUNE_INSTALLER}
    COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DFILES=${windows_show}
            -DICON=${CMAKE_BINARY_DIR}/ambrelune.ico -DOUTFILE=${AMBRELUNE_INSTALLER}
            ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
    DEPENDS ambrelune ambrelune_music ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
            ${windows_show}/README.txt ${windows_show}/LICENSE
    COMMENT "Making the installer ${AMBRELUNE_INSTALLER}")
  add_custom_target(installer DEPENDS ${AMBRELUNE_INSTALLER})
endif()
