# Runs the simulator on one scenario and checks its exit status and what it printed.
#   cmake -DSIMULATOR=... -DMODULE=... -DSCENARIO=... -DSTATUS=... [-DSTDERR=regex] [-DSTDOUT=regex]
#         [-DSTARTS_WITH=first;lines;of;stdout] [-DENV=NAME=VALUE;...]
#         [-DTRACE_FILE=path -DTRACE_FILE_MATCHES=regex] [-DEMULATOR=...] [-DARGS=...]
#         -P expect_run.cmake
# TRACE_FILE is handed to the simulator as FEN_RASK_FILE, fresh, and read after the run.
if(DEFINED TRACE_FILE)
    file(REMOVE "${TRACE_FILE}")
    list(APPEND ENV "FEN_RASK_FILE=${TRACE_FILE}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ENV} ${EMULATOR} ${SIMULATOR} --module ${MODULE} ${ARGS} ${SCENARIO}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STARTS_WITH)
    string(REPLACE "\n" ";" lines "${out}")
    list(LENGTH STARTS_WITH count)
    list(SUBLIST lines 0 ${count} first)
    if(NOT first STREQUAL STARTS_WITH)
        message(FATAL_ERROR "stdout does not start with\n  ${STARTS_WITH}\nbut with\n  ${first}")
    endif()
endif()
if(DEFINED TRACE_FILE)
    file(READ "${TRACE_FILE}" traced)
    if(NOT traced MATCHES "${TRACE_FILE_MATCHES}")
        message(FATAL_ERROR "${TRACE_FILE} does not match '${TRACE_FILE_MATCHES}':\n${traced}")
    endif()
endif()
