# Renders the simulator's diagrams of one scenario with Mermaid's command-line renderer (mmdc)
# in headless Chromium, as a viewer draws them, and checks that each diagram drew and what it
# shows. Without mmdc or Chromium it says "no Mermaid renderer", which the test takes as skipped.
#   cmake -DSIMULATOR=... -DMODULE=... -DSCENARIO=... -DOUT=dir -DNAME=name [-DTRACE=levels]
#         [-DSHOWS=text;...] [-DMAX_WIDTH=pixels] -P render_mermaid.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/mermaid_render.cmake)
mermaid_renderer_found(found)
if(NOT found)
    message("no Mermaid renderer (mmdc and chromium): skipped")
    return()
endif()
file(MAKE_DIRECTORY ${OUT})
set(trace)
if(DEFINED TRACE)
    set(trace --trace ${TRACE})
endif()
execute_process(COMMAND ${SIMULATOR} --module ${MODULE} ${trace} --mermaid ${OUT}/${NAME}.md ${SCENARIO}
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the simulator's exit status is ${status}")
endif()
set(width)
if(DEFINED MAX_WIDTH)
    set(width MAX_WIDTH ${MAX_WIDTH})
endif()
mermaid_render(${OUT}/${NAME}.md ${OUT} ${NAME} ${width} SHOWS ${SHOWS})
