# Each DLL carries a version resource (type 16 in objdump -p's resource directory) whose texts
# give the project's version, the file's own name and a description.
#   cmake -DOBJDUMP=<objdump> -DSTRINGS=<strings> -DVERSION=<version> -DFILES=<dll,dll,...>
#         -P version_resource.cmake

string(REPLACE "," ";" files "${FILES}")
foreach(file ${files})
    get_filename_component(name "${file}" NAME)
    execute_process(COMMAND ${OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT dump MATCHES "Resource Directory section:\n[^\n]*Type Table[^\n]*\n[^\n]*Entry: ID: 0x000010")
        message(FATAL_ERROR "${name}: objdump -p shows no version resource")
    endif()
    execute_process(COMMAND ${STRINGS} -el "${file}" OUTPUT_VARIABLE texts RESULT_VARIABLE status)
    string(REPLACE "\r" "" texts "\n${texts}")
    foreach(entry "FileVersion\n${VERSION}" "ProductVersion\n${VERSION}" "OriginalFilename\n${name}"
            "FileDescription")
        string(FIND "${texts}" "\n${entry}\n" at)
        if(NOT status EQUAL 0 OR at EQUAL -1)
            string(REPLACE "\n" " " entry "${entry}")
            message(FATAL_ERROR "${name}: no \"${entry}\" in its version resource")
        endif()
    endforeach()
endforeach()
