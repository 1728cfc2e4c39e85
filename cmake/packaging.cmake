# For Windows, `cpack` makes the release: unzrp-VERSION-win64.zip, the programs with the README,
# the license and the notices of what is linked into them, to unpack anywhere and run; and from
# the same files, once the zip is made, the installer unzrp-VERSION-win64-setup.exe
# (cmake/nsis_installer.cmake). The Debian packages are made by dpkg-buildpackage from debian/.
if(NOT WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME unzrp)
set(CPACK_PACKAGE_VENDOR "unzrp developers")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME unzrp-${PROJECT_VERSION}-win64)
find_program(UNZRP_MAKENSIS makensis)
if(NOT UNZRP_MAKENSIS)
  message(STATUS "makensis not found (Debian: nsis): cpack makes the zip, not the installer")
endif()
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/nsis_installer.cmake)
set(CPACK_UNZRP_MAKENSIS ${UNZRP_MAKENSIS})
set(CPACK_UNZRP_NSIS_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/windows/unzrp.nsi)
set(CPACK_UNZRP_COPYRIGHT "${UNZRP_COPYRIGHT_LINE}")
# One time for every file (cmake/package_date.cmake); the installer's files are given it with
# touch, which a cross build's machine has.
find_package(Git QUIET)
find_program(UNZRP_TOUCH touch)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_UNZRP_GIT ${GIT_EXECUTABLE})
set(CPACK_UNZRP_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_UNZRP_TOUCH ${UNZRP_TOUCH})
if(TARGET unzrp_icon)
  set(CPACK_UNZRP_ICON ${PROJECT_BINARY_DIR}/packaging/windows/unzrp.ico)
endif()
include(CPack)
