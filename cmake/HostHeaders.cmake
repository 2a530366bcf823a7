# The headers a host builds against, laid out as the release's include/ folder: the module's entry
# point and own interfaces in errorhandler/, the platform's declarations the module was built against in
# platform/. The build keeps a copy of that layout, so that the host example sees exactly what
# a host gets.

include_guard(GLOBAL)

# tarn_host_headers(<variable>): copies the headers into <build>/host-include and sets <variable>
# to their paths relative to that folder.
function(tarn_host_headers variable)
    set(staged ${PROJECT_BINARY_DIR}/host-include)
    set(files "")
    foreach(name ModuleEntry.h IErrorHandler.h IErrorHandlerClient.h IControllerStateClient.h)
        configure_file(${PROJECT_SOURCE_DIR}/errorhandler/src/${name} ${staged}/errorhandler/${name} COPYONLY)
        list(APPEND files errorhandler/${name})
    endforeach()
    foreach(component iface fenrask assertion vusk ao welt connector)
        set(root ${PROJECT_SOURCE_DIR}/platform/${component}/include)
        file(GLOB_RECURSE headers RELATIVE ${root} CONFIGURE_DEPENDS ${root}/*.h)
        foreach(header ${headers})
            configure_file(${root}/${header} ${staged}/platform/${header} COPYONLY)
            list(APPEND files platform/${header})
        endforeach()
    endforeach()
    list(SORT files)
    set(${variable} ${files} PARENT_SCOPE)
endfunction()
