# Run by CPack around its own install into the package's staging folder:
# that install writes the build folder's install_manifest.txt too, which
# would then list /usr paths instead of the user's own `cmake --install`,
# and the uninstall target would go after the wrong files. CPack runs this
# before its install (CPACK_INSTALL_SCRIPTS), when the staging folder is
# still empty: it keeps a copy of the manifest; and after it
# (CPACK_PRE_BUILD_SCRIPTS): it puts the copy back. The phase is read from
# the staging folder, so a copy left by a CPack run that failed half-way is
# simply replaced.
set(manifest "${CPACK_AMBRELUNE_MANIFEST}")
set(kept "${manifest}.kept-by-cpack")
set(absent "${manifest}.absent-before-cpack")
file(GLOB staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(NOT staged)
  file(REMOVE "${kept}" "${absent}")
  if(EXISTS "${manifest}")
    file(COPY_FILE "${manifest}" "${kept}")
  else()
    file(WRITE "${absent}" "")
  endif()
elseif(EXISTS "${kept}")
  file(RENAME "${kept}" "${manifest}")
elseif(EXISTS "${absent}")
  file(REMOVE "${manifest}" "${absent}")
endif()
