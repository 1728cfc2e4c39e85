# Run by CPack once it has made the Windows zip (CPACK_POST_BUILD_SCRIPTS): makes the installer
# beside it, unzrp-VERSION-win64-setup.exe, from the very files the zip holds, with makensis and
# packaging/windows/unzrp.nsi. The lists of what the installer installs (each file counted in
# the size it records) and its uninstaller removes are written here from those files, so that
# the two cover the same files.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
if(NOT CPACK_UNZRP_MAKENSIS)
  message(WARNING "makensis not found (Debian: nsis): no installer is made")
  return()
endif()

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(work ${CPACK_TOPLEVEL_DIRECTORY}/installer)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# In the .nsi's language a $ starts a variable; the files' own names are plain.
function(nsis_text out text)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE "/" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE entries RELATIVE ${staged} LIST_DIRECTORIES true ${staged}/*)
list(SORT entries)
set(install "")
set(remove "")
set(folders "")
foreach(entry IN LISTS entries)
  nsis_text(name "${entry}")
  if(IS_DIRECTORY ${staged}/${entry})
    list(PREPEND folders "${name}")  # the deepest first, for the uninstaller
    continue()
  endif()
  get_filename_component(folder "${entry}" DIRECTORY)
  if(folder)
    nsis_text(folder "\\${folder}")
  endif()
  string(REPLACE "$" "$$" source "${staged}/${entry}")
  string(APPEND install "SetOutPath \"$INSTDIR${folder}\"\nFile \"${source}\"\n"
                        "!insertmacro CountSize \"$INSTDIR\\${name}\"\n")
  string(APPEND remove "Delete \"$INSTDIR\\${name}\"\n")
endforeach()
foreach(folder IN LISTS folders)
  string(APPEND remove "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${work}/install.nsh "${install}")
file(WRITE ${work}/remove.nsh "${remove}")

# makensis stores each file's time: the zip's own (cmake/package_date.cmake), not the staging's.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_UNZRP_TOUCH)
  execute_process(COMMAND ${CPACK_UNZRP_TOUCH} -h -d @$ENV{SOURCE_DATE_EPOCH} . ${entries}
    WORKING_DIRECTORY ${staged} COMMAND_ERROR_IS_FATAL ANY)
endif()

set(installer ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe)
set(defines -DVERSION=${CPACK_PACKAGE_VERSION} "-DPUBLISHER=${CPACK_PACKAGE_VENDOR}"
            "-DCOPYRIGHT=${CPACK_UNZRP_COPYRIGHT}" -DINSTALL_FILES=${work}/install.nsh
            -DREMOVE_FILES=${work}/remove.nsh -DOUTFILE=${installer})
if(CPACK_UNZRP_ICON)
  list(APPEND defines -DICON=${CPACK_UNZRP_ICON})
endif()
# Warnings are errors: each of them names something the installer would do wrong.
execute_process(COMMAND ${CPACK_UNZRP_MAKENSIS} -V2 -WX ${defines} ${CPACK_UNZRP_NSIS_SCRIPT}
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "makensis failed:\n${output}")
endif()
message(STATUS "Installer ${installer} made")
