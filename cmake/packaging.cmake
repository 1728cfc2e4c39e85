# `cpack -G DEB` makes two packages with computed dependencies: unzrp, the program, which runs
# with console dialogs alone, and unzrp-gtk, its desktop dialogs, which needs GTK. The program
# only recommends its dialogs, so a server can install it without GTK.
set(CPACK_PACKAGE_NAME unzrp)
set(CPACK_PACKAGE_VENDOR "unzrp developers")
set(CPACK_PACKAGE_CONTACT "unzrp developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME unzrp)
set(CPACK_DEBIAN_GTK_PACKAGE_NAME unzrp-gtk)
# The first line of a description is the package's summary.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "unpacks pack files (flat archives behind a 9478-byte header)
You pick the pack in a file-open dialog and a folder in a folder chooser; every
file in the pack is written there. Without a desktop the dialogs are questions
on the console.")
set(CPACK_DEBIAN_GTK_DESCRIPTION "desktop dialogs for unzrp
GTK 3 file and folder choosers, which unzrp shows when a display is there.")
set(CPACK_COMPONENT_GTK_DEPENDS program)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
if(TARGET unzrp_gtk)
  set(CPACK_COMPONENTS_ALL program gtk)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS unzrp-gtk)
else()
  set(CPACK_COMPONENTS_ALL program)
endif()
include(CPack)
