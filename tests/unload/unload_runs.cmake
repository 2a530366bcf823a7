# Runs errorhandler-unload-run RUNS times for each way and counts how the runs end: "unloaded"
# and exit status 0, or anything else, with the statuses seen. Under Wine a thread that crashes
# after the program's main has returned leaves the exit status 0; Wine's own report of it on
# standard error ("wine: Unhandled page fault ...") counts the run as a crash. Wine's debugger is
# kept from starting, since nothing would read it.
#   cmake -DPROGRAM=<errorhandler-unload-run> [-DEMULATOR=wine] [-DRUNS=20] [-DWAYS=queued,...]
#         -P unload_runs.cmake

if(NOT RUNS)
    set(RUNS 20)
endif()
if(NOT WAYS)
    set(WAYS "queued,confirmed,held,idle")
endif()
string(REPLACE "," ";" WAYS "${WAYS}")
get_filename_component(folder "${PROGRAM}" DIRECTORY)
set(ENV{WINEDLLOVERRIDES} winedbg.exe=d)

foreach(way ${WAYS})
    set(failed 0)
    set(statuses "")
    foreach(run RANGE 1 ${RUNS})
        execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${way} WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(REPLACE "\r" "" out "${out}")
        if(err MATCHES "wine: Unhandled ([a-z ]+) on")
            set(status "exit status ${status}, Wine: unhandled ${CMAKE_MATCH_1}")
        elseif(status STREQUAL "0" AND out STREQUAL "unloaded\n")
            continue()
        endif()
        math(EXPR failed "${failed} + 1")
        if(NOT out MATCHES "unloaded")
            set(status "${status}, before \"unloaded\"")
        endif()
        list(APPEND statuses "${status}")
    endforeach()
    list(REMOVE_DUPLICATES statuses)
    list(JOIN statuses "; " statuses)
    if(failed EQUAL 0)
        message(NOTICE "${way}: ${RUNS} of ${RUNS} runs came to their end")
    else()
        message(NOTICE "${way}: ${failed} of ${RUNS} runs failed (${statuses})")
    endif()
endforeach()
