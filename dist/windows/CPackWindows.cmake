# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). CPack names an archive's top
# folder as the archive, and the zip's folder has no "-windows-x64": the files go under that
# folder themselves.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_ZORVANE_ZIP_NAME})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_ZORVANE_FOLDER})
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_ZORVANE_SETUP_NAME})
endif()
