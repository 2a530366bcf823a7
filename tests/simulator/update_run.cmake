# --check --update on a fresh copy of a stale transcript: the update says what it changed, the
# updated copy then checks clean, and every line that is no expected line is still there.
#   cmake -DSIMULATOR=... -DMODULE=... -DTRANSCRIPT=... -DCOPY=... [-DEMULATOR=...] -P update_run.cmake
configure_file("${TRANSCRIPT}" "${COPY}" COPYONLY)
foreach(step "--update" "")
    execute_process(COMMAND ${EMULATOR} ${SIMULATOR} --module ${MODULE} --check ${step} ${COPY}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "--check ${step}: exit status ${status}\nstdout:\n${out}\nstderr:\n${err}")
    endif()
    if(step AND NOT err MATCHES "updated, 1 expected lines removed, 1 added")
        message(FATAL_ERROR "--check --update does not say what it changed:\n${err}")
    endif()
endforeach()
file(STRINGS "${TRANSCRIPT}" before REGEX "^[^<]")
file(STRINGS "${COPY}" after REGEX "^[^<]")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "the update changed more than expected lines:\n  ${before}\nbecame\n  ${after}")
endif()
