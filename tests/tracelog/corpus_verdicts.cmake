# The reader's verdicts held to the simulator's over every golden run: each transcript (those of
# a platform that answers with nothing too, whose records the reader reads) and the demo run by the simulator with --promises and its records written to a log at trace levels
# 1 to 3, 1 and 2, and 1 (a transcript's own trace commands change them on the way), and each
# log read in every mode. A run that keeps every promise must read as keeping every promise the
# log can judge, with a verdict first and an exit status that says the same; the Mermaid file
# must hold its Gantt chart within Mermaid's limit. Then breaches are planted in the logs that
# show level 2: a requestEngineReboot line taken out, and a request let through during an error;
# each that lies where the reader still judges must be named with its promise.
# The texts planted and looked for are the module's records, read from its dictionary; the
# planted request is the line of a chart move of the log itself, its message made the request.
#   cmake -DSIMULATOR=... -DMODULE=... -DREADER=... -DTRANSCRIPTS=<folder> -DDEMO=<scenario>
#         -DRECORDS=<records.h> -DWORK=<folder> [-DEMULATOR=...] -P corpus_verdicts.cmake

set(mermaid_limit 50000)

# The text of a record of the dictionary, by its name there.
function(record_text variable name)
    file(READ "${RECORDS}" dictionary)
    if(NOT dictionary MATCHES " ${name}{[^\"]*\"([^\"]*)\"")
        message(FATAL_ERROR "${RECORDS} holds no record ${name}")
    endif()
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

record_text(engine_reboot engineRebootRequest)
record_text(system_state_request systemStateRequest)
# The planted request is for a value without a name, as the module writes one: such a value waits
# for the error's end, whichever of the named states pass.
string(REPLACE "%s" "13" unnamed_request "${system_state_request}")
record_text(client_not_set clientNotSet)

# Runs the reader; sets status and out (without \r).
macro(read_log)
    execute_process(COMMAND ${EMULATOR} ${READER} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\r" "" out "${out}")
endmacro()

# The line number (from 1) at the given offset of a text.
function(line_at variable text offset)
    string(SUBSTRING "${text}" 0 ${offset} before)
    string(LENGTH "${before}" with)
    string(REPLACE "\n" "" before "${before}")
    string(LENGTH "${before}" without)
    math(EXPR line "${with} - ${without} + 1")
    set(${variable} ${line} PARENT_SCOPE)
endfunction()

# The offsets where the line that holds the offset starts and where the next one starts.
function(line_bounds start_variable end_variable text offset)
    string(SUBSTRING "${text}" 0 ${offset} before)
    string(FIND "${before}" "\n" start REVERSE)
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${text}" ${offset} -1 after)
    string(FIND "${after}" "\n" end)
    math(EXPR end "${offset} + ${end} + 1")
    set(${start_variable} ${start} PARENT_SCOPE)
    set(${end_variable} ${end} PARENT_SCOPE)
endfunction()

# The line up to which the reader judged a log: the one it names, or past the end.
function(judged_until variable output)
    set(until 1000000000)
    if(output MATCHES "  judged up to line ([0-9]+),")
        set(until ${CMAKE_MATCH_1})
    endif()
    set(${variable} ${until} PARENT_SCOPE)
endfunction()

# Reads a planted log and fails unless the reader names the promise.
function(expect_breach name log text promise)
    file(WRITE "${log}" "${text}")
    read_log(--promises "${log}")
    if(NOT status EQUAL 1 OR NOT out MATCHES "\n  promise ${promise} broken at ")
        message(FATAL_ERROR "${name}: the planted breach of promise ${promise} is not named "
            "(status ${status}):\n${out}")
    endif()
endfunction()

file(GLOB scenarios "${TRANSCRIPTS}/*.txt" "${TRANSCRIPTS}/platform-faults/*.txt")
list(FILTER scenarios EXCLUDE REGEX "/CMakeLists\\.txt$")
list(SORT scenarios)
list(APPEND scenarios "${DEMO}")
file(MAKE_DIRECTORY "${WORK}")
set(logs 0)
set(reboots_planted 0)
set(requests_planted 0)
foreach(levels "1,2,3" "1,2" "1")
    foreach(scenario ${scenarios})
        get_filename_component(base "${scenario}" NAME_WE)
        string(REPLACE "," "" suffix "${levels}")
        set(name "${base} at levels ${levels}")
        set(log "${WORK}/${base}-${suffix}.log")
        file(REMOVE "${log}")
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env FEN_RASK_LEVELS=${levels} "FEN_RASK_FILE=${log}"
                ${EMULATOR} ${SIMULATOR} --promises --module ${MODULE} ${scenario}
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${name}: the simulator finds a broken promise or fails (${status}):\n${err}")
        endif()

        read_log("${log}")
        if(NOT status MATCHES "^[01]$")
            message(FATAL_ERROR "${name}: the reader gave status ${status}:\n${out}${err}")
        endif()
        if(NOT out MATCHES "^verdict: ")
            message(FATAL_ERROR "${name}: the output does not start with the verdict:\n${out}")
        endif()
        if(out MATCHES "\nfindings: none\n")
            set(verdict_status 0)
        else()
            set(verdict_status 1)
        endif()
        if(NOT status EQUAL verdict_status)
            message(FATAL_ERROR "${name}: exit status ${status} where the findings say ${verdict_status}:\n${out}")
        endif()

        set(pictures "${WORK}/${base}-${suffix}.md")
        read_log(--timeline --promises --mermaid "${pictures}" "${log}")
        if(NOT status MATCHES "^[01]$" OR out MATCHES "\n  promise [0-9] [^\n]* broken at "
           OR NOT out MATCHES "\n(  each of them holds|promises: none can be judged[^\n]*)\n")
            message(FATAL_ERROR "${name}: a run that keeps every promise reads otherwise (status ${status}):\n"
                "${out}${err}")
        endif()
        file(READ "${pictures}" markdown)
        string(REPLACE "\r" "" markdown "${markdown}")
        if(markdown MATCHES "```mermaid\n(---\n[^`]*---\ngantt\n[^`]*)```\n")
            string(LENGTH "${CMAKE_MATCH_1}" length)
            if(length GREATER mermaid_limit)
                message(FATAL_ERROR "${name}: the Gantt chart has ${length} characters, more than Mermaid draws")
            endif()
        elseif(NOT markdown MATCHES "\nThe log holds no state of the chart: ")
            message(FATAL_ERROR "${name}: ${pictures} holds neither a Gantt chart nor why not:\n${markdown}")
        endif()
        math(EXPR logs "${logs} + 1")

        if(levels STREQUAL "1")
            continue()
        endif()
        judged_until(until "${out}")
        file(READ "${log}" text)

        string(FIND "${text}" "| ${engine_reboot}\n" at)
        if(NOT at EQUAL -1)
            line_at(line "${text}" ${at})
            if(line LESS until)
                line_bounds(start end "${text}" ${at})
                string(SUBSTRING "${text}" 0 ${start} head)
                string(SUBSTRING "${text}" ${end} -1 tail)
                # Where the error's setErrorPresent(false) found no client after a disconnect
                # dropped the one that heard its start, nobody heard the error end: the request
                # that follows the reboot is then one let through during it.
                set(promise "3 \\(leaving an error\\)")
                math(EXPR before "${start} - 1")
                line_bounds(previous ignored "${text}" ${before})
                math(EXPR length "${start} - ${previous}")
                string(SUBSTRING "${text}" ${previous} ${length} previous_line)
                if(previous_line MATCHES "\\| ${client_not_set}\n$")
                    set(promise "[23] \\((filter during|leaving) an error\\)")
                endif()
                expect_breach("${name}, without the engine reboot of line ${line}"
                    "${WORK}/${base}-${suffix}-no-reboot.log" "${head}${tail}" "${promise}")
                math(EXPR reboots_planted "${reboots_planted} + 1")
            endif()
        endif()

        string(FIND "${text}" "] new state [ 1: {Container::ErrorPresent} ]" at)
        if(NOT at EQUAL -1)
            line_at(line "${text}" ${at})
            if(line LESS until)
                line_bounds(start end "${text}" ${at})
                math(EXPR length "${end} - ${start}")
                string(SUBSTRING "${text}" ${start} ${length} moved)
                string(REGEX REPLACE "\\| [^|]*\n$" "| ${unnamed_request}\n" request "${moved}")
                string(SUBSTRING "${text}" 0 ${end} head)
                string(SUBSTRING "${text}" ${end} -1 tail)
                expect_breach("${name}, a request let through after line ${line}"
                    "${WORK}/${base}-${suffix}-let-through.log" "${head}${request}${tail}"
                    "2 \\(filter during an error\\)")
                math(EXPR requests_planted "${requests_planted} + 1")
            endif()
        endif()
    endforeach()
endforeach()
if(reboots_planted EQUAL 0 OR requests_planted EQUAL 0)
    message(FATAL_ERROR "no breach planted: ${reboots_planted} engine reboots, ${requests_planted} requests")
endif()
message(STATUS "${logs} logs read as their runs; ${reboots_planted} removed engine reboots and "
    "${requests_planted} requests let through named")
