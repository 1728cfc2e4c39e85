# `man --warnings -l PAGE` must render the page without a word on standard error.
execute_process(COMMAND ${MAN} --warnings -l ${PAGE} OUTPUT_QUIET ERROR_VARIABLE warnings
  RESULT_VARIABLE failed)
if(failed OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE}:\n${warnings}")
endif()
