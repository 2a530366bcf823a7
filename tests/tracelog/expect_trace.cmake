# Runs the reader and checks its exit status and what it printed; where a scenario is given, the
# simulator first runs it with trace levels 1 to 3 and writes the log that the reader reads
# (%LOG% in ARGS, or standard input with INPUT_LOG).
#   cmake -DREADER=... -DSTATUS=... [-DARGS=...] [-DSTDOUT=regex] [-DSTDERR=regex]
#         [-DSIMULATOR=... -DMODULE=... -DSCENARIO=... -DLOG=path [-DINPUT_LOG=ON]]
#         [-DFILE=path -DFILE_MATCHES=regex] [-DEMULATOR=...] -P expect_trace.cmake
if(DEFINED SCENARIO)
    file(REMOVE "${LOG}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env FEN_RASK_LEVELS=1,2,3 "FEN_RASK_FILE=${LOG}"
            ${EMULATOR} ${SIMULATOR} --module ${MODULE} ${SCENARIO}
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the simulator gave status ${status}:\n${err}")
    endif()
    string(REPLACE "%LOG%" "${LOG}" ARGS "${ARGS}")
endif()
set(input)
if(INPUT_LOG)
    set(input INPUT_FILE "${LOG}")
endif()
execute_process(COMMAND ${EMULATOR} ${READER} ${ARGS}
    ${input}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\r" "" err "${err}")
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
    message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
if(DEFINED FILE)
    file(READ "${FILE}" written)
    if(NOT written MATCHES "${FILE_MATCHES}")
        message(FATAL_ERROR "${FILE} does not match '${FILE_MATCHES}':\n${written}")
    endif()
endif()
