# Run by CPack on the files it is about to package (CPACK_PRE_BUILD_SCRIPTS): CPACK_STRIP_FILES
# has taken the symbols off the ELF files; this takes off the compilers' .comment notes too, as
# Debian's own packages have them stripped.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${CPACK_UNZRP_STRIP} --remove-section=.comment --remove-section=.note
                            ${file} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
