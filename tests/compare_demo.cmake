# The committed demo pack must be exactly what make_demo_pack writes today (run by EMULATOR, if
# one is given, when the tool is cross-built).
execute_process(COMMAND ${EMULATOR} ${TOOL} ${SCRATCH} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${SCRATCH} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "docs/demo.zrp is stale: run make_demo_pack docs/demo.zrp")
endif()
