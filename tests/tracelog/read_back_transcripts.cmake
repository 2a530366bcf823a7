# Every golden transcript run through the simulator with trace levels 1 to 3 and the records
# written to a log file; the reader's timeline of that log must show the chart's states in the
# order the simulator's own output shows them. The transcripts are found when the test runs, so
# that each new one is read back too.
#   cmake -DSIMULATOR=... -DMODULE=... -DREADER=... -DTRANSCRIPTS=<folder> -DWORK=<folder>
#         [-DEMULATOR=...] -P read_back_transcripts.cmake

# The leaf states that the pattern's two groups find in a text, in order, each run of one state
# counted once; a group that holds "current", "new" or "?" names no state. The brackets become
# <> first, since CMake reads brackets in a list.
function(state_sequence variable text pattern)
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REGEX MATCHALL "${pattern}" found "${text}")
    set(sequence "")
    set(last "")
    foreach(match ${found})
        string(REGEX REPLACE "${pattern}" "\\1;\\2" pair "${match}")
        foreach(state ${pair})
            string(REGEX REPLACE ".*::" "" state "${state}")
            if(NOT state MATCHES "^(|[?]|current|new)$" AND NOT state STREQUAL last)
                list(APPEND sequence "${state}")
                set(last "${state}")
            endif()
        endforeach()
    endforeach()
    set(${variable} "${sequence}" PARENT_SCOPE)
endfunction()

file(GLOB transcripts "${TRANSCRIPTS}/*.txt")
list(FILTER transcripts EXCLUDE REGEX "/CMakeLists\\.txt$")
list(SORT transcripts)
file(MAKE_DIRECTORY "${WORK}")
set(read 0)
foreach(transcript ${transcripts})
    get_filename_component(name "${transcript}" NAME_WE)
    set(log "${WORK}/${name}.log")
    file(REMOVE "${log}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env FEN_RASK_LEVELS=1,2,3 "FEN_RASK_FILE=${log}"
            ${EMULATOR} ${SIMULATOR} --module ${MODULE} ${transcript}
        RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: the simulator gave status ${status}:\n${err}")
    endif()
    execute_process(COMMAND ${EMULATOR} ${READER} --timeline ${log}
        RESULT_VARIABLE status OUTPUT_VARIABLE timeline ERROR_VARIABLE err)
    if(NOT status EQUAL 0 AND NOT status EQUAL 1)
        message(FATAL_ERROR "${name}: the reader gave status ${status}:\n${err}")
    endif()
    string(REPLACE "\r" "" shown "${shown}")
    string(REPLACE "\r" "" timeline "${timeline}")
    # The simulator's ~ L2 and ~ L3 lines of the machine; the reader's event lines.
    state_sequence(expected "${shown}" "(current|new) state < 1: {([^}\n]*)} >")
    state_sequence(actual "${timeline}" ": ([^ \n]+) -> ([^ \n]+)\n")
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${name}: the log reads back as\n  ${actual}\nbut the simulator showed\n  ${expected}")
    endif()
    list(LENGTH expected count)
    message(STATUS "${name}: ${count} states in order")
    math(EXPR read "${read} + 1")
endforeach()
if(read EQUAL 0)
    message(FATAL_ERROR "no transcript in ${TRANSCRIPTS}")
endif()
message(STATUS "${read} transcripts read back")
