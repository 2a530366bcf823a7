# Installs a build, stripped, into a fresh folder outside the build tree, checks that it holds
# exactly the expected files, that each stripped binary links its debug file, that no file names
# the source or the build tree and no PE file carries a time in its header, and runs the
# bundled demo there as a user of the release would: from the simulator's folder, the module
# left default, and neither WINEPATH nor LD_LIBRARY_PATH set; its output must be EXPECTED, line
# for line. Without one of its stand-ins the folder must then fail to run, which shows that
# nothing outside it filled the gap.
#   cmake -DBUILD=<build dir> [-DTREES=<paths no file may hold,...>] -DPROGRAM=<simulator, relative>
#         -DFILES=<relative paths,...>
#         -DSTAND_IN=<a stand-in, relative> -DEXPECTED=<expected output> [-DEMULATOR=wine]
#         -P installed_demo.cmake

set(temp "$ENV{TMPDIR}")
if(NOT temp)
    set(temp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(folder "${temp}/errorhandler-dist-${tag}")

macro(fail text)
    file(REMOVE_RECURSE "${folder}")
    message(FATAL_ERROR "${text}")
endmacro()

# Runs the demo in the simulator's folder; sets status and out (without \r).
get_filename_component(desk "${folder}/${PROGRAM}" DIRECTORY)
macro(run_demo)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=WINEPATH --unset=LD_LIBRARY_PATH
            ${EMULATOR} "${folder}/${PROGRAM}" --trace 1,2 demo.txt
        WORKING_DIRECTORY "${desk}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    string(REPLACE "\r" "" out "${out}")
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${folder}" --strip
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    fail("cmake --install failed (${status}):\n${log}")
endif()

file(GLOB_RECURSE installed RELATIVE "${folder}" "${folder}/*")
list(SORT installed)
string(REPLACE "," ";" expected_files "${FILES}")
list(SORT expected_files)
if(NOT installed STREQUAL expected_files)
    fail("the folder holds\n  ${installed}\nexpected\n  ${expected_files}")
endif()

foreach(file ${expected_files})
    if(NOT EXISTS "${folder}/${file}.debug")
        continue()
    endif()
    file(STRINGS "${folder}/${file}" link REGEX "\\.debug")
    get_filename_component(name "${file}" NAME)
    if(NOT link MATCHES "${name}\\.debug")
        fail("${file} does not name its debug file ${name}.debug")
    endif()
endforeach()

# A path of this machine would make the files differ from a rebuild anywhere else.
string(REPLACE "," ";" trees "${TREES}")
foreach(tree ${trees})
    string(REPLACE "." "\\." pattern "${tree}")
    string(REPLACE "+" "\\+" pattern "${pattern}")
    foreach(file ${expected_files})
        file(STRINGS "${folder}/${file}" found REGEX "${pattern}" LIMIT_COUNT 1)
        if(found)
            fail("${file} holds the path ${tree}: ${found}")
        endif()
    endforeach()
endforeach()

# A PE file's header holds its link time at 8 bytes into the header that e_lfanew points to.
foreach(file ${expected_files})
    if(NOT file MATCHES "\\.(dll|exe)(\\.debug)?$")
        continue()
    endif()
    file(READ "${folder}/${file}" offset OFFSET 60 LIMIT 4 HEX)
    string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" offset "${offset}")
    math(EXPR offset "0x${offset} + 8")
    file(READ "${folder}/${file}" stamp OFFSET ${offset} LIMIT 4 HEX)
    if(NOT stamp STREQUAL "00000000")
        fail("${file} carries a link time in its PE header (${stamp})")
    endif()
endforeach()

run_demo()
if(NOT status EQUAL 0)
    fail("the demo in ${folder} gave status ${status}, stderr:\n${err}")
endif()
# The expected output is a transcript of the demo: on a difference the simulator's --check names
# each line of it that differs.
file(READ "${EXPECTED}" expected)
if(NOT out STREQUAL expected)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=WINEPATH --unset=LD_LIBRARY_PATH
            ${EMULATOR} "${folder}/${PROGRAM}" --check "${EXPECTED}"
        WORKING_DIRECTORY "${desk}"
        RESULT_VARIABLE status
        OUTPUT_VARIABLE differences
        ERROR_VARIABLE err)
    string(REPLACE "\r" "" differences "${differences}")
    if(status EQUAL 0)
        set(differences "${EXPECTED}: its commands are not those of desk/demo.txt\n")
    endif()
    # Printed as they are: an error message of cmake's would wrap and space them.
    message(NOTICE "${differences}${err}")
    string(CONCAT reason "the demo in ${folder} differs from ${EXPECTED} (above); "
        "after a change of the output, ./dev goldens writes it afresh")
    fail("${reason}")
endif()

file(REMOVE "${folder}/${STAND_IN}")
run_demo()
if(status EQUAL 0)
    fail("the demo ran without ${STAND_IN} in its folder: a stand-in comes from elsewhere")
endif()

file(REMOVE_RECURSE "${folder}")
