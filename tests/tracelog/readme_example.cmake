# The trace reader's README example of reading a device's log: the reader's output on device.log, and the Gantt
# chart of its --mermaid file, each as README shows them.
#   cmake -DREADER=... -DREADME=... -DLOG_FOLDER=<folder of device.log> -DMERMAID=<file>
#         [-DEMULATOR=...] -P readme_example.cmake
execute_process(COMMAND ${EMULATOR} ${READER} --mermaid ${MERMAID} device.log
    WORKING_DIRECTORY ${LOG_FOLDER} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "the reader gave status ${status}, expected 1 (a finding):\n${err}")
endif()
string(REPLACE "\r" "" out "${out}")
file(READ ${MERMAID} pictures)
string(REPLACE "\r" "" pictures "${pictures}")
string(REGEX MATCH "```mermaid\n---\n[^`]*---\ngantt\n[^`]*```\n" gantt "${pictures}")
file(READ ${README} readme)
foreach(part out gantt)
    string(FIND "${readme}" "${${part}}" at)
    if(at EQUAL -1 OR "${${part}}" STREQUAL "")
        message(FATAL_ERROR "the trace reader's README does not show\n${${part}}")
    endif()
endforeach()
