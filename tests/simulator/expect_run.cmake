# Runs the simulator on one scenario and checks its exit status and what it printed.
#   cmake -DSIMULATOR=... -DMODULE=... -DSCENARIO=... -DSTATUS=... [-DSTDERR=regex] [-DSTDOUT=regex]
#         [-DEMULATOR=...] [-DARGS=...] -P expect_run.cmake
execute_process(
    COMMAND ${EMULATOR} ${SIMULATOR} --module ${MODULE} ${ARGS} ${SCENARIO}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
