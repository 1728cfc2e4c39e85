# Compresses INPUT into OUTPUT with `GZIP -9n`, as Debian wants man pages and changelogs: -n
# keeps the file's name and time out of the archive, so the same text always gives the same bytes.
execute_process(COMMAND ${GZIP} -9n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
  COMMAND_ERROR_IS_FATAL ANY)
