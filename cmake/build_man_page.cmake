# Turns the scdoc page SOURCE into roff at ROFF, and into ROFF.gz when GZIP is given: -n keeps
# the file's name and time out of the archive, so that the same page always gives the same bytes.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${ROFF} ERROR_VARIABLE error
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${ROFF})
  message(FATAL_ERROR "scdoc: ${SOURCE}: ${error}")
endif()
if(GZIP)
  execute_process(COMMAND ${GZIP} -9n -c INPUT_FILE ${ROFF} OUTPUT_FILE ${ROFF}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endif()
