# The Windows version resource of each DLL: the project's version, what the file is and the
# name it was built under, compiled by windres and linked into the file.

include_guard(GLOBAL)

if(WIN32)
    enable_language(RC)
endif()

# tarn_file_description(<variable> <target>): one line on what the target's file is.
function(tarn_file_description variable target)
    # clang-format off
    set(descriptions
        "dalt_mirel2_errorhandler|Dalt_Mirel2 error-handler module"
        "tarn_vusk|stand-in: module host library"
        "tarn_ao|stand-in: active-object runtime"
        "tarn_welt|stand-in: error service client and error service"
        "tarn_connector|stand-in: controller connector"
        "tarn_fen_rask|stand-in: trace library"
        "tarn_assertion|stand-in: assertion service"
        "errorhandler-sim|the module host simulator"
        "errorhandler-trace|the trace-log reader")
    # clang-format on
    set(description "Dalt_Mirel2 error handler: ${target}")
    foreach(entry ${descriptions})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 name)
        if(name STREQUAL target)
            list(GET entry 1 description)
        endif()
    endforeach()
    set(${variable} "${description}" PARENT_SCOPE)
endfunction()

# tarn_version_resource(<target> <file name>): on Windows, links a version resource into the
# target; elsewhere does nothing.
function(tarn_version_resource target file_name)
    if(NOT WIN32)
        return()
    endif()
    tarn_file_description(TARN_RC_DESCRIPTION ${target})
    set(TARN_RC_FILE_NAME "${file_name}")
    set(TARN_RC_VERSION "${PROJECT_VERSION}")
    set(TARN_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
