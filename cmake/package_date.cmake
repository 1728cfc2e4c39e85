# Run by cpack before it packages (CPACK_PROJECT_CONFIG_FILE): every file of the zip and the
# installer gets one time, SOURCE_DATE_EPOCH, so that the same commit gives the same bytes
# wherever it is built. Unless the environment sets it, it is the time of the commit built; out
# of a git checkout the files keep the times of their building. A zip holds its times as the
# clock on the wall shows them: they are written as in UTC, whatever the builder's time zone.
set(ENV{TZ} UTC0)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_UNZRP_GIT)
  execute_process(COMMAND ${CPACK_UNZRP_GIT} -C ${CPACK_UNZRP_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
