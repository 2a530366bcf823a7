# The release's note on building the host example, taken as a user takes it: the build
# installed into a fresh folder, the indented lines under "from this folder, in bash:" in
# README.txt pasted into bash there, with neither WINEPATH nor LD_LIBRARY_PATH set. The host
# they build and run must load, drive and leave the module and say so.
#   cmake -DBUILD=<build dir> -P host_build_notes.cmake

set(temp "$ENV{TMPDIR}")
if(NOT temp)
    set(temp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(folder "${temp}/errorhandler-notes-${tag}")

macro(fail text)
    file(REMOVE_RECURSE "${folder}")
    message(FATAL_ERROR "${text}")
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${folder}" --strip
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    fail("cmake --install failed (${status}):\n${log}")
endif()

file(READ "${folder}/README.txt" readme)
string(REPLACE "\r" "" readme "${readme}")
string(FIND "${readme}" "from this folder, in bash:\n" start)
if(start EQUAL -1)
    fail("README.txt has no note \"from this folder, in bash:\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 readme)
string(REGEX MATCH "\n(    [^\n]*\n)+" block "${readme}")
string(REGEX REPLACE "\n    " "\n" script "${block}")
file(WRITE "${folder}/notes.sh" "set -e\n${script}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WINEPATH --unset=LD_LIBRARY_PATH bash notes.sh
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r" "" out "${out}")
if(NOT status EQUAL 0 OR NOT out MATCHES "\nhost: done\n")
    fail("the note gave status ${status}:\n${script}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(REMOVE_RECURSE "${folder}")
