# On Linux, `cpack -G DEB` makes two packages with computed dependencies: unzrp, the program, which runs
# with console dialogs alone, and unzrp-gtk, its desktop dialogs, which needs GTK. The program
# only recommends its dialogs, so a server can install it without GTK. scripts/package-check
# builds them and holds them to lintian; docs/packaging.md lists what it still says.
set(CPACK_PACKAGE_NAME unzrp)
set(CPACK_PACKAGE_VENDOR "unzrp developers")
# An address of the reserved top-level domain .invalid: no mail host is named.
set(UNZRP_CONTACT "unzrp developers <unzrp@users.invalid>")
set(CPACK_PACKAGE_CONTACT "${UNZRP_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_UNZRP_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_strip.cmake)

if(UNIX)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

# For Windows, `cpack` makes the release: unzrp-VERSION-win64.zip, the programs with the README
# and the license, to unpack anywhere and run; and from the same files, once the zip is made,
# the installer unzrp-VERSION-win64-setup.exe (cmake/nsis_installer.cmake).
if(WIN32)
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
  if(TARGET unzrp_icon)
    set(CPACK_UNZRP_ICON ${PROJECT_BINARY_DIR}/packaging/windows/unzrp.ico)
  endif()
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME unzrp)
set(CPACK_DEBIAN_GTK_PACKAGE_NAME unzrp-gtk)
# The first line of a description is the package's summary; the lines after it, the extended
# description, each begin with a space in the control file (CPack adds it).
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "unpack pack files, flat archives behind a 9478-byte header
You pick the pack in a file-open dialog and a folder in a folder chooser;
every file in the pack is written there, byte for byte, under its stored
name. Without a desktop the dialogs are questions on the console, so runs
can be scripted.
.
The command-line tool zrp lists, checks and extracts packs into a named
folder, creates packs from files and updates them.")
set(CPACK_DEBIAN_GTK_DESCRIPTION "desktop dialogs for unzrp
GTK 3 file and folder choosers, which unzrp shows instead of its console
questions when a graphical display is there, and a launcher that puts unzrp
in the desktop's menu of applications.")
set(CPACK_COMPONENT_GTK_DEPENDS program)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
if(TARGET unzrp_gtk)
  set(CPACK_COMPONENTS_ALL program gtk)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS unzrp-gtk)
else()
  set(CPACK_COMPONENTS_ALL program)
endif()

# The Debian packages' documents; Windows has none of them.
if(UNIX)
  # Every package carries, in usr/share/doc/PACKAGE, the license as a machine-readable copyright
  # file and the changelog, gzipped. The copyright file is made from LICENSE.
  set(UNZRP_CHANGELOG ${PROJECT_SOURCE_DIR}/docs/changelog)
  file(STRINGS ${UNZRP_CHANGELOG} changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^unzrp \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "docs/changelog: its first entry is not for version ${PROJECT_VERSION}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${UNZRP_CHANGELOG})

  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
  list(POP_FRONT license_lines)  # "MIT License": the License field names it
  list(FILTER license_lines EXCLUDE REGEX "^Copyright ")
  set(license_text "")
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      string(APPEND license_text " .\n")
    else()
      string(APPEND license_text " ${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "^ \\.\n" "" license_text "${license_text}")
  set(UNZRP_COPYRIGHT ${PROJECT_BINARY_DIR}/package/copyright)
  file(WRITE ${UNZRP_COPYRIGHT}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: unzrp\n"
    "Upstream-Contact: ${UNZRP_CONTACT}\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 unzrp developers\n"
    "License: Expat\n"
    "${license_text}")

  find_program(UNZRP_GZIP gzip)
  if(UNZRP_GZIP)
    set(changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
    add_custom_command(OUTPUT ${changelog}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${UNZRP_GZIP} -DINPUT=${UNZRP_CHANGELOG} -DOUTPUT=${changelog}
              -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
      DEPENDS ${UNZRP_CHANGELOG} VERBATIM)
    add_custom_target(unzrp_changelog ALL DEPENDS ${changelog})
  else()
    set(changelog ${UNZRP_CHANGELOG})
    message(STATUS "gzip not found: the packages' changelog is not compressed, as Debian wants it")
  endif()

  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES ${UNZRP_COPYRIGHT} ${changelog}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()

  # What lintian is told to leave unsaid, each with its reason in the file. Only the package
  # holds it: a plain `cmake --install` has no use for it.
  if(TARGET unzrp_gtk)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/unzrp-gtk.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME unzrp-gtk COMPONENT gtk
      EXCLUDE_FROM_ALL)
  endif()
endif()
include(CPack)
