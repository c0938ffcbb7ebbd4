# Run by CPack around its own install into the package's staging folder:
# that install writes the build folder's install_manifest.txt too, which
# would then list /usr paths instead of the user's own `cmake --install`,
# and the uninstall target would go after the wrong files. CPack runs this
# once before its install (CPACK_INSTALL_SCRIPTS: keep the manifest aside)
# and once after it (CPACK_PRE_BUILD_SCRIPTS: put it back).
set(manifest "${CPACK_AMBRELUNE_MANIFEST}")
set(kept "${manifest}.kept-by-cpack")
set(absent "${manifest}.absent-before-cpack")
if(NOT EXISTS "${kept}" AND NOT EXISTS "${absent}")
  if(EXISTS "${manifest}")
    file(RENAME "${manifest}" "${kept}")
  else()
    file(WRITE "${absent}" "")
  endif()
else()
  if(EXISTS "${kept}")
    file(RENAME "${kept}" "${manifest}")
  else()
    file(REMOVE "${manifest}" "${absent}")
  endif()
endif()
