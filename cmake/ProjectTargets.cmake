# Compiler settings for the project's own targets (third-party code is built without them).

include(${CMAKE_CURRENT_LIST_DIR}/VersionResource.cmake)

option(TARN_BUILD_BENCHMARKS "Build the benchmarks under bench/" OFF)

set(TARN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports std::function and std::regex internals as "maybe uninitialized", and
    # std::atomic loads as overflows, in optimised and sanitizer builds; neither says anything
    # about the project's own code there.
    list(APPEND TARN_WARNINGS -Wno-maybe-uninitialized -Wno-stringop-overflow)
endif()

# tarn_project_target(<target>): warnings as errors and the Boost headers as system includes.
function(tarn_project_target target)
    target_compile_options(${target} PRIVATE ${TARN_WARNINGS})
    target_link_libraries(${target} PRIVATE tarn::boost_headers)
endfunction()

# tarn_shared_library(<target> <file base name> <sources...>): a DLL / shared object named exactly
# <file base name>.dll or <file base name>.so, without a "lib" prefix.
function(tarn_shared_library target file_name)
    add_library(${target} SHARED ${ARGN})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${file_name}")
    if(WIN32)
        set_target_properties(${target} PROPERTIES SUFFIX ".dll")
        tarn_version_resource(${target} "${file_name}.dll")
    else()
        set_target_properties(${target} PROPERTIES SUFFIX ".so" NO_SONAME OFF)
    endif()
    tarn_project_target(${target})
endfunction()

# tarn_test(<name> <sources...> LIBS <libraries...>): one GoogleTest executable, one ctest entry.
function(tarn_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    tarn_project_target(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarn::gtest)
    add_test(NAME ${name} COMMAND ${name})
endfunction()
