# The release's include/ folder as a host compiles against it: the build installed into a fresh
# folder, each shipped header compiled alone in a file of its own, a platform header with
# include/platform as the only include folder, a header of the module's with include/errorhandler
# and include/platform, warnings as errors. Then a host built with libstdc++'s old string ABI
# must stop at the entry header, with the reason.
#   cmake -DBUILD=<build dir> -DCXX=<compiler> -P shipped_headers.cmake

set(temp "$ENV{TMPDIR}")
if(NOT temp)
    set(temp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(folder "${temp}/errorhandler-headers-${tag}")

macro(fail text)
    file(REMOVE_RECURSE "${folder}")
    message(FATAL_ERROR "${text}")
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${folder}"
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    fail("cmake --install failed (${status}):\n${log}")
endif()

set(platform_flags "-I${folder}/include/platform")
set(module_flags "-I${folder}/include/errorhandler" "-I${folder}/include/platform")

# compile(<source text> <flags...>): compiles the text as a C++17 file; sets status and err.
macro(compile text)
    file(WRITE "${folder}/probe.cpp" "${text}")
    execute_process(
        COMMAND "${CXX}" -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only ${ARGN} probe.cpp
        WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE err ERROR_VARIABLE err)
endmacro()

file(GLOB_RECURSE platform_headers RELATIVE "${folder}/include/platform" "${folder}/include/platform/*.h")
file(GLOB module_headers RELATIVE "${folder}/include/errorhandler" "${folder}/include/errorhandler/*.h")
if(NOT platform_headers OR NOT module_headers)
    fail("the installed include/ holds no headers: ${platform_headers} ${module_headers}")
endif()
set(failed "")
foreach(header ${platform_headers})
    compile("#include <${header}>\n" ${platform_flags})
    if(NOT status EQUAL 0)
        string(APPEND failed "platform/${header}, with include/platform alone:\n${err}\n")
    endif()
endforeach()
foreach(header ${module_headers})
    compile("#include <${header}>\n" ${module_flags})
    if(NOT status EQUAL 0)
        string(APPEND failed "errorhandler/${header}:\n${err}\n")
    endif()
endforeach()
if(failed)
    fail("shipped headers that do not compile on their own:\n${failed}")
endif()

set(reason "the module is built with libstdc++'s C++11 string ABI (_GLIBCXX_USE_CXX11_ABI=1)")
compile("#include <ModuleEntry.h>\n" ${module_flags} -D_GLIBCXX_USE_CXX11_ABI=0)
if(status EQUAL 0)
    fail("a host built with -D_GLIBCXX_USE_CXX11_ABI=0 compiles against ModuleEntry.h")
endif()
string(FIND "${err}" "${reason}" at)
if(at EQUAL -1)
    fail("a host built with -D_GLIBCXX_USE_CXX11_ABI=0 fails without saying \"${reason}\":\n${err}")
endif()

file(REMOVE_RECURSE "${folder}")
