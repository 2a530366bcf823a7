# Renders the reader's --mermaid pictures of a log with Mermaid's command-line renderer (mmdc) in
# headless Chromium, as a viewer draws them: each diagram must draw, none with a syntax error or
# over the text limit, and the pictures must show each text given (the error colours). With
# -DLONG=rounds the log is written first: that many error rounds, more stays than the Gantt chart
# holds. Without mmdc or Chromium it says "no Mermaid renderer", which the test takes as skipped.
#   cmake -DREADER=... -DLOG=path [-DLONG=rounds] -DOUT=dir -DNAME=name [-DSHOWS=text;...]
#         -P render_charts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/mermaid_render.cmake)
mermaid_renderer_found(found)
if(NOT found)
    message("no Mermaid renderer (mmdc and chromium): skipped")
    return()
endif()
file(MAKE_DIRECTORY ${OUT})

if(DEFINED LONG)
    set(prefix "| 1 | 2 | DALT_MIREL2 | a.cpp:1 | f | ")
    set(machine "${prefix}DALT ErrorHandlerStateMachine: Event processed")
    set(log "2026-12-24 08:00:00.000 | 1 | 1 | DALT_MIREL2 | a.cpp:1 | f | registerModule\n")
    foreach(round RANGE 1 ${LONG})
        math(EXPR minute "${round} / 6 % 60")
        math(EXPR hour "8 + ${round} / 360")
        math(EXPR second "${round} % 6 * 10")
        foreach(part minute hour second)
            if(${part} LESS 10)
                set(${part} "0${${part}}")
            endif()
        endforeach()
        set(at "2026-12-24 ${hour}:${minute}:${second}")
        string(APPEND log
            "${at}.000 ${prefix}EvErrorAdded [nErrors=1]\n"
            "${at}.000 ${machine} [EvErrorAdded] new state [ 1: {Container::PrepareForOff} ]\n"
            "${at}.500 ${machine} [EvPreparedForOff] new state [ 1: {Container::ErrorPresent} ]\n"
            "${at}.900 ${prefix}EvErrorRemoved [nErrors=0]\n"
            "${at}.900 ${machine} [EvErrorRemoved] new state [ 1: {Container::NoErrorPresent} ]\n")
    endforeach()
    file(WRITE "${LOG}" "${log}")
endif()

execute_process(COMMAND ${READER} --mermaid ${OUT}/${NAME}.md ${LOG}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status MATCHES "^[01]$")
    message(FATAL_ERROR "the reader's exit status is ${status}:\n${err}")
endif()
mermaid_render(${OUT}/${NAME}.md ${OUT} ${NAME} SHOWS ${SHOWS})
