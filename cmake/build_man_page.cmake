# Turns the scdoc page SOURCE into roff at ROFF, and into ROFF.gz as well when GZIP is given.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${ROFF} ERROR_VARIABLE error
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${ROFF})
  message(FATAL_ERROR "scdoc: ${SOURCE}: ${error}")
endif()
if(GZIP)
  set(INPUT ${ROFF})
  set(OUTPUT ${ROFF}.gz)
  include(${CMAKE_CURRENT_LIST_DIR}/gzip_file.cmake)
endif()
