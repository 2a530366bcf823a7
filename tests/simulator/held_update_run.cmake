# --check --update --promises on a copy of a transcript whose run does not keep its promises as
# its header says: the run fails naming the promise, and the copy is left as it was.
#   cmake -DSIMULATOR=... -DMODULE=... -DTRANSCRIPT=... -DCOPY=... [-DEMULATOR=...] -P held_update_run.cmake
configure_file("${TRANSCRIPT}" "${COPY}" COPYONLY)
execute_process(COMMAND ${EMULATOR} ${SIMULATOR} --module ${MODULE} --check --update --promises ${COPY}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out MATCHES "its header says it breaks promise 5, but every promise holds"
   OR NOT out MATCHES "not rewritten")
    message(FATAL_ERROR "exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ "${TRANSCRIPT}" before)
file(READ "${COPY}" after)
if(NOT before STREQUAL after)
    message(FATAL_ERROR "the transcript was rewritten:\n${after}")
endif()
