# Install rules for the distribution folder: the module library, the platform stand-ins, the
# simulator, the demo scenario and a README.txt, side by side in one flat folder.
#
#   cmake --install <build> --prefix <folder>
#
# The simulator loads the module from its own folder, and the stand-ins are found there too:
# Windows searches the program's folder first, and on Linux the installed binaries carry the
# RPATH $ORIGIN alone. Import libraries and static libraries stay out of the folder.

if(NOT TARGET dalt_mirel2_errorhandler OR NOT TARGET errorhandler-sim)
    return()
endif()

set(TARN_DIST_LIBRARIES tarn_vusk tarn_ao tarn_welt tarn_connector tarn_fen_rask tarn_assertion)

install(TARGETS dalt_mirel2_errorhandler ${TARN_DIST_LIBRARIES} errorhandler-sim
    RUNTIME DESTINATION .
    LIBRARY DESTINATION .
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/scenarios/demo.txt DESTINATION .)

# README.txt: what is inside, how to run the demo there. Windows gets \r\n line ends.
if(WIN32)
    set(TARN_DIST_PLATFORM "32-bit x86 Windows")
    set(TARN_DIST_RUN "    errorhandler-sim.exe --trace 1,2 demo.txt
or, on Linux under Wine:
    wine errorhandler-sim.exe --trace 1,2 demo.txt")
    set(TARN_DIST_NEEDS "Windows (32-bit or 64-bit) or Wine. The C++ runtime is linked into each file;
nothing else needs to be installed.")
    set(TARN_DIST_NEWLINES CRLF)
else()
    set(TARN_DIST_PLATFORM "Linux x86-64")
    set(TARN_DIST_RUN "    ./errorhandler-sim --trace 1,2 demo.txt")
    set(TARN_DIST_NEEDS "Linux x86-64 with glibc and libstdc++ as on Debian 12. The libraries are found in
this folder (RPATH $ORIGIN); LD_LIBRARY_PATH is not needed.")
    set(TARN_DIST_NEWLINES LF)
endif()

# The file name a target's build gives it (tarn_shared_library sets name and suffix itself).
function(tarn_dist_file_name variable target)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    get_target_property(suffix ${target} SUFFIX)
    if(NOT suffix)
        set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(${variable} "${name}${suffix}" PARENT_SCOPE)
endfunction()

# The files, each as the build names it, the descriptions in one column.
set(TARN_DIST_FILES "")
foreach(entry
        "dalt_mirel2_errorhandler|the error-handler module"
        "errorhandler-sim|the simulator"
        "tarn_vusk|stand-in: module host library"
        "tarn_ao|stand-in: active-object runtime"
        "tarn_welt|stand-in: error service client and error service"
        "tarn_connector|stand-in: controller connector"
        "tarn_fen_rask|stand-in: trace library"
        "tarn_assertion|stand-in: assertion service"
        "demo.txt|the demo scenario"
        "README.txt|this file")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 description)
    if(TARGET ${file})
        tarn_dist_file_name(file ${file})
    endif()
    string(LENGTH "${file}" width)
    math(EXPR padding "32 - ${width}")
    string(REPEAT " " ${padding} spaces)
    string(APPEND TARN_DIST_FILES "  ${file}${spaces}${description}\n")
endforeach()

set(TARN_DIST_README "Dalt_Mirel2 error handler - ${TARN_DIST_PLATFORM}

What is inside
${TARN_DIST_FILES}
The module is the library a module host loads by its file name; its one export,
GetVuskModule, hands out the module \"DALT_ErrorHandler Module\". The simulator loads it
from this folder and plays the module host, the client, the controller and the error
service, printing every call the module makes on them. The stand-ins are this project's
own versions of the outside components the module calls; a real host brings its own
libraries of the same names.

How to run the demo
In this folder:
${TARN_DIST_RUN}

This needs ${TARN_DIST_NEEDS}

Each line of the output is a command of the scenario (\">\"), a call the module made on an
outside component (\"<\"), an error set's report to the module (\"=\"), a trace line of level n
(\"~ Ln\") or a fatal record (\"! fatal\"). --help lists the simulator's options; without a
scenario it reads commands from standard input (\"help\" lists them).
")

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/README.txt CONTENT "${TARN_DIST_README}"
    @ONLY NEWLINE_STYLE ${TARN_DIST_NEWLINES})
install(FILES ${CMAKE_BINARY_DIR}/dist/README.txt DESTINATION .)
