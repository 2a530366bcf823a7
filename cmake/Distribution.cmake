# Install rules for the release folder:
#
#   bin/             the module library, alone
#   include/         the headers a host builds against: errorhandler/ (the module's own
#                    interfaces) and platform/ (the platform's declarations it was built against)
#   desk/            the stand-ins of the platform, the simulator, the trace-log reader, the demo
#                    scenario and a README.txt on the simulator and the reader
#   examples/host/   a C++ host program
#   README.txt, CHANGELOG.md, IMPORTS.txt
#
#   cmake --install <build> --prefix <folder> [--strip]
#
# With --strip each binary is stripped and its debug information kept beside it in
# <file>.debug, linked by a .gnu_debuglink section. The simulator finds the module in ../bin;
# the module finds the stand-ins already loaded by the simulator, which takes them from its own
# folder (Windows searches the program's folder first; on Linux the installed binaries carry the
# RPATH $ORIGIN alone). Import libraries and static libraries stay out of the folder.

if(NOT TARGET dalt_mirel2_errorhandler OR NOT TARGET errorhandler-sim)
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)

set(TARN_DIST_LIBRARIES tarn_vusk tarn_ao tarn_welt tarn_connector tarn_fen_rask tarn_assertion)

# Stripping and splitting a PE file write the time of day into its header unless
# SOURCE_DATE_EPOCH names one: with 0 the installed files carry no time, as the linked ones.
if(WIN32)
    install(CODE "set(ENV{SOURCE_DATE_EPOCH} 0)")
endif()

install(TARGETS dalt_mirel2_errorhandler
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION bin
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
install(TARGETS ${TARN_DIST_LIBRARIES} errorhandler-sim errorhandler-trace
    RUNTIME DESTINATION desk
    LIBRARY DESTINATION desk
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/scenarios/demo.txt DESTINATION desk)
tarn_host_headers(TARN_DIST_HEADERS)
install(DIRECTORY ${PROJECT_BINARY_DIR}/host-include/ DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/examples/host/host.cpp DESTINATION examples/host)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)

# Debug files: split from the built file, linked from the stripped installed one.
install(CODE "set(TARN_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE [[
function(tarn_dist_debug_file built installed)
    if(NOT CMAKE_INSTALL_DO_STRIP)
        return()
    endif()
    get_filename_component(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${installed}" DIRECTORY)
    get_filename_component(name "${installed}" NAME)
    message(STATUS "Installing: ${folder}/${name}.debug")
    execute_process(COMMAND "${TARN_OBJCOPY}" --only-keep-debug "${built}" "${folder}/${name}.debug"
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${TARN_OBJCOPY}" "--add-gnu-debuglink=${name}.debug" "${name}"
        WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()
]])
install(CODE "tarn_dist_debug_file(\"$<TARGET_FILE:dalt_mirel2_errorhandler>\" \"bin/$<TARGET_FILE_NAME:dalt_mirel2_errorhandler>\")")
foreach(target ${TARN_DIST_LIBRARIES} errorhandler-sim errorhandler-trace)
    install(CODE "tarn_dist_debug_file(\"$<TARGET_FILE:${target}>\" \"desk/$<TARGET_FILE_NAME:${target}>\")")
endforeach()

# IMPORTS.txt: the symbols the module imports, per library, read from the built library. The
# target's TARN_IMPORT_LIST names the file for the test that holds README to it.
find_program(TARN_CXXFILT c++filt NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TARN_DIST_IMPORTS ${CMAKE_BINARY_DIR}/dist/IMPORTS.txt)
set(platform_files "")
foreach(target ${TARN_DIST_LIBRARIES})
    list(APPEND platform_files "$<TARGET_FILE:${target}>")
endforeach()
list(JOIN platform_files "," platform_files)
get_filename_component(compiler_name "${CMAKE_CXX_COMPILER}" NAME)
add_custom_command(OUTPUT ${TARN_DIST_IMPORTS}
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:dalt_mirel2_errorhandler> "-DPLATFORM=${platform_files}"
        -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM} -DCXXFILT=${TARN_CXXFILT} -DCOMPILER=${compiler_name}
        -DOUTPUT=${TARN_DIST_IMPORTS}
        -P ${CMAKE_CURRENT_LIST_DIR}/ImportList.cmake
    DEPENDS dalt_mirel2_errorhandler ${TARN_DIST_LIBRARIES} ${CMAKE_CURRENT_LIST_DIR}/ImportList.cmake
    COMMENT "Listing the module's imports")
add_custom_target(errorhandler_imports ALL DEPENDS ${TARN_DIST_IMPORTS})
set_target_properties(errorhandler_imports PROPERTIES TARN_IMPORT_LIST ${TARN_DIST_IMPORTS})
install(FILES ${TARN_DIST_IMPORTS} DESTINATION .)

# README.txt: what is inside, what a host must match, how to run the demo and build the host
# example. Windows gets \r\n line ends.
if(WIN32)
    set(TARN_DIST_PLATFORM "32-bit x86 Windows")
    set(TARN_DIST_RUN "    cd desk
    errorhandler-sim.exe --trace 1,2 demo.txt
or, on Linux under Wine:
    cd desk
    wine errorhandler-sim.exe --trace 1,2 demo.txt")
    set(TARN_DIST_NEEDS "Windows (32-bit or 64-bit) or Wine. The C++ runtime is linked into each file;
nothing else needs to be installed.")
    set(TARN_DIST_ABI "i686-w64-mingw32-g++-posix (Debian 12's g++-mingw-w64-i686-posix, GCC 12),
posix thread model (winpthreads), DWARF-2 exceptions, C++17, libstdc++ with its C++11 string
ABI (std::__cxx11::basic_string), and the runtime linked statically into every file (-static:
libstdc++, libgcc, winpthread).")
    # Written for a POSIX shell, where the cross compiler runs; the run line quotes the path's
    # backslashes, which LoadLibrary wants.
    set(TARN_DIST_BUILD_HOST "    i686-w64-mingw32-g++-posix -std=c++17 -static -Iinclude/errorhandler -Iinclude/platform \\
        examples/host/host.cpp desk/tarn.vusk.dll desk/tarn.ao.dll desk/tarn.welt.dll \\
        desk/Dalt_Mirel2.connector.dll desk/fen.rask.dll desk/tarn.lang.assertion.dll \\
        -o desk/host.exe
    cd desk && wine host.exe '..\\bin\\Dalt_Mirel2.errorhandler.dll'
On Windows, in desk\\:
    host.exe ..\\bin\\Dalt_Mirel2.errorhandler.dll")
    set(TARN_DIST_SIM errorhandler-sim.exe)
    set(TARN_DIST_TRACE_LIBRARY fen.rask.dll)
    set(TARN_DIST_SIM_RUN "errorhandler-sim.exe")
    set(TARN_DIST_TRACE_RUN "errorhandler-trace.exe")
    set(TARN_DIST_NEWLINES CRLF)
else()
    set(TARN_DIST_PLATFORM "Linux x86-64")
    set(TARN_DIST_RUN "    cd desk
    ./errorhandler-sim --trace 1,2 demo.txt")
    set(TARN_DIST_NEEDS "Linux x86-64 with glibc 2.34 or later and the runtime below. The stand-ins are
found in desk/ (RPATH $ORIGIN); LD_LIBRARY_PATH is not needed.")
    set(TARN_DIST_ABI "x86_64-linux-gnu g++ (Debian 12's g++ 12.2.0), C++17, the shared libstdc++.so.6
of GCC 12 with its C++11 string ABI (std::__cxx11::basic_string, _GLIBCXX_USE_CXX11_ABI=1),
libgcc_s.so.1, glibc, POSIX threads. The highest symbol versions the module imports are
GLIBC_2.34, GLIBCXX_3.4.29, CXXABI_1.3.9 and GCC_3.0: it runs on glibc 2.34 or later, with a
libstdc++.so.6 and a libgcc_s.so.1 that provide those versions.")
    set(TARN_DIST_BUILD_HOST "    g++ -std=c++17 -Iinclude/errorhandler -Iinclude/platform examples/host/host.cpp \\
        -Wl,--no-as-needed desk/tarn.vusk.so desk/tarn.ao.so desk/tarn.welt.so \\
        desk/Dalt_Mirel2.connector.so desk/fen.rask.so desk/tarn.lang.assertion.so \\
        -Wl,-rpath,'$ORIGIN' -o desk/host
    cd desk && ./host ../bin/Dalt_Mirel2.errorhandler.so")
    set(TARN_DIST_SIM errorhandler-sim)
    set(TARN_DIST_TRACE_LIBRARY fen.rask.so)
    set(TARN_DIST_SIM_RUN "./errorhandler-sim")
    set(TARN_DIST_TRACE_RUN "./errorhandler-trace")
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
        "bin/|dalt_mirel2_errorhandler"
        "include/errorhandler/|the entry point (ModuleEntry.h) and the module's interfaces"
        "include/platform/|the platform's declarations the module was built against"
        "desk/|tarn_vusk" "desk/|tarn_ao" "desk/|tarn_welt" "desk/|tarn_connector" "desk/|tarn_fen_rask"
        "desk/|tarn_assertion" "desk/|errorhandler-sim" "desk/|errorhandler-trace"
        "desk/demo.txt|the demo scenario"
        "desk/README.txt|the simulator and the trace-log reader: scenarios, output, transcripts, logs, exit status"
        "examples/host/host.cpp|a C++ host program (below)"
        "IMPORTS.txt|the symbols the module imports, per library"
        "CHANGELOG.md|what changed in each version"
        "README.txt|this file")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 description)
    if(TARGET ${description})
        tarn_file_description(text ${description})
        tarn_dist_file_name(name ${description})
        string(APPEND file "${name}")
        set(description "${text}")
    endif()
    string(LENGTH "${file}" width)
    math(EXPR padding "38 - ${width}")
    if(padding LESS 1)
        set(padding 1)
    endif()
    string(REPEAT " " ${padding} spaces)
    string(APPEND TARN_DIST_FILES "  ${file}${spaces}${description}\n")
endforeach()

# The host's sections of errorhandler/README.md, as plain text: their headings on lines of their
# own, without Markdown's marks and without the comments that mark excerpts of transcripts.
file(READ ${PROJECT_SOURCE_DIR}/errorhandler/README.md readme)
set(TARN_DIST_HOSTING "")
foreach(section "How a host loads the module" "Integrating the module" "Edge behaviour")
    string(FIND "${readme}" "\n## ${section}\n" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "errorhandler/README.md has no section \"## ${section}\" for README.txt")
    endif()
    string(SUBSTRING "${readme}" ${start} -1 text)
    string(SUBSTRING "${text}" 1 -1 text)
    string(FIND "${text}" "\n## " end)
    string(SUBSTRING "${text}" 0 ${end} text)
    string(APPEND TARN_DIST_HOSTING "${text}\n")
endforeach()
string(REGEX REPLACE "(^|\n)#+ " "\\1" TARN_DIST_HOSTING "${TARN_DIST_HOSTING}")
string(REGEX REPLACE "\n<!--[^\n]*-->" "" TARN_DIST_HOSTING "${TARN_DIST_HOSTING}")
string(REPLACE "`" "" TARN_DIST_HOSTING "${TARN_DIST_HOSTING}")
string(REPLACE "**" "" TARN_DIST_HOSTING "${TARN_DIST_HOSTING}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/errorhandler/README.md)

set(TARN_DIST_README "Dalt_Mirel2 error handler ${PROJECT_VERSION} - ${TARN_DIST_PLATFORM}

What is inside
${TARN_DIST_FILES}
The module is the library a module host loads by its file name; its one export,
GetVuskModule, hands out the module \"DALT_ErrorHandler Module\". bin/ holds the module alone:
it is what a host takes. desk/ holds this project's own stand-ins for the outside components
the module calls, with the simulator that loads the module from ../bin and plays the module
host, the client, the controller and the error service; a real host brings its own libraries
of the same names and ships nothing of desk/. In include/platform, the files named *Host.h and
fen_rask_host.h are the stand-ins' host side (what the simulator and the example use to play
the platform); a real platform has its own.

Every binary is stripped; its debug information is in the file of the same name with .debug
added, beside it (linked by .gnu_debuglink), for reading a crash dump from the field.

What a host must match
The module's interfaces are C++ classes that cross the library boundary with std::string,
std::shared_ptr, std::function and virtual tables. A host and its platform libraries must
therefore be built with the same compiler and standard library as the module:
${TARN_DIST_ABI}
The exact compiler, the identifications the module carries and the runtime it needs, read from
the built module, are under \"Built with:\" at the end of IMPORTS.txt. The platform libraries
must export the symbols listed per library in IMPORTS.txt (read from the module's import
table), with the class layouts and virtual tables of include/platform. A host built with
another C++ standard library, or with libstdc++'s old string ABI (-D_GLIBCXX_USE_CXX11_ABI=0),
would compile and link against these headers and then hand the module a std::string it
misreads: include/errorhandler/ModuleEntry.h stops such a build with an #error that says why.
Each header of include/ compiles on its own, a platform header with -Iinclude/platform alone.

Besides the libraries it imports, the module loads one library at run time, by its file name:
the trace library ${TARN_DIST_TRACE_LIBRARY}, each time a Boost assertion fails, to write the
failure as a fatal record (below); when it is not found, the failure goes unwritten and the
module goes on.

How to run the demo
${TARN_DIST_RUN}

This needs ${TARN_DIST_NEEDS}

Each line of the output is a command of the scenario (\">\"), a call the module made on an
outside component (\"<\"), an error set's report to the module (\"=\"), a trace line of level n
(\"~ Ln\") or a fatal record (\"! fatal\"). desk/README.txt describes scenarios, the output,
transcripts and --check, --promises, --mermaid and the simulator's exit status.

Trace output
The module writes its trace lines through the trace library fen.rask, with the component tag
DALT_MIREL2:
  level 1   the lifecycle steps: initModule, registerModule, connectModule, stopModule,
            disconnectModule
  level 2   the statechart's reactions, the module's requests to the controller, discarded
            and unconsumed events, the state machine's \"Event processed\" and \"Current state\"
  level 3   the state machine's \"Processing event\" line before each event
The stand-in trace library takes its levels from the environment:
  FEN_RASK_LEVELS   the levels to write, e.g. 1,2,3, or none (default: none)
  FEN_RASK_FILE     a file to append the records to (default: standard error)
In the simulator, --trace 1,2 on the command line or the command \"trace 2,3\" in a scenario
sets the levels. errorhandler-trace LOG reads such a log back: the module's steps, a summary
with what went wrong found first, a Gantt chart (--mermaid FILE); --help says more.

Fatal records
A fatal record reports a precondition that the module found broken. It is written whatever
levels are on: the module calls rask_sds_fatal(1, 11504, TEXT), so every record it writes has
the group 1 and the number 11504 (0x2CF0), and hands the value it returns to
rask_sds_log(FILE, LINE, FUNCTION, \"DALT_MIREL2\", RECORD). A failed Boost assertion is written
the same way under the component \"BOOST\", as \"assertion (EXPRESSION) failed: MESSAGE\".
What the record means on a device is the trace library's to say; the module goes on after
writing it (a refused step, a dropped notification), so rask_sds_log must return. The records:
  \"mErrorHandler already set\", \"mErrorHandler not set\", \"mStateMachine already set\",
  \"mStateMachine not set\", \"mWelt already set\", \"mWelt not set\",
  \"mStateMachine already stopped\"
            a lifecycle step out of order, refused (\"Steps out of order\", below);
            \"mStateMachine not set\" also drops an event that comes before registerModule
  \"mClient not set\"
            a notification for the client while none is registered, dropped
  \"mClient already set\"
            a second setClient; the new client replaces the first
  \"mErrorSet not set\", \"mSecondaryErrorSet not set\"
            the controller error raised or cleared, or the soft switch's clearing, while the
            module is not connected; nothing is called on the missing set
  \"IWelt::Connect returned null\", \"openErrorSet returned null\",
  \"openSecondaryErrorSet returned null\", \"IConnector::getConnector returned null\",
  \"getControllerState returned null\"
            a platform service answered with nothing (not up yet): nothing is called through
            it; registerModule or connectModule is left undone and not confirmed, and may be
            run again once the service is up; a request to the controller is dropped
  \"The inner data is not associated with an active object.\",
  \"Illegal access: active object thread required\"
            the module's data reached without its active object or from another thread; after
            the record the process ends through the assertion service (tarn.lang.assertion)

${TARN_DIST_HOSTING}
The host example
examples/host/host.cpp is a host in one file: it loads the module by its file name, finds it
through GetVuskModule, runs the lifecycle with the client registered before connectModule,
plays a client that prints what it hears, feeds one error through the stand-in error service
and ends with the module still loaded. It links every platform library, as a host's platform
is all loaded when the host loads the module. Built against include/ and the stand-ins in
desk/, from this folder, in bash:
${TARN_DIST_BUILD_HOST}
")

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/README.txt CONTENT "${TARN_DIST_README}"
    @ONLY NEWLINE_STYLE ${TARN_DIST_NEWLINES})
install(FILES ${CMAKE_BINARY_DIR}/dist/README.txt DESTINATION .)

# desk/README.txt: the simulator, its scenarios, output, transcripts and exit status.
configure_file(${CMAKE_CURRENT_LIST_DIR}/desk-README.txt.in ${CMAKE_BINARY_DIR}/dist/desk/README.txt
    @ONLY NEWLINE_STYLE ${TARN_DIST_NEWLINES})
install(FILES ${CMAKE_BINARY_DIR}/dist/desk/README.txt DESTINATION desk)
