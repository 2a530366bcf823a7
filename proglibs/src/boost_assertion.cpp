// Boost's user-supplied assertion handler (BOOST_ENABLE_ASSERT_HANDLER): a failed Boost
// assertion becomes a fatal record of the trace library under the tag "BOOST", and Boost goes on.
//
// The trace library is looked up at run time rather than called directly, so that an assertion
// is reported (or quietly skipped) however the binary was linked.
#include "boost_assertion_report.h"

#include "tarnlang_trace.h"

#include <boost/assert.hpp>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tarn::lang::boost_assertion {
namespace {

using FatalRecordFunction = rask_value (*)(int group, int number, const char* format, ...);
using FatalLogFunction = void (*)(const char* file, int line, const char* function, const char* component,
                                  rask_value record);

#if defined(_WIN32)
using Library = HMODULE;

Library openLibrary(const char* file) {
    return LoadLibraryA(file);
}

template <class Function> Function lookUp(Library library, const char* name) {
    // Through void (*)(), which converts to any function pointer type without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
#else
using Library = void*;

Library openLibrary(const char* file) {
    return dlopen(file, RTLD_NOW);
}

template <class Function> Function lookUp(Library library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}
#endif

} // namespace

void report(const char* library, const char* expression, const char* message, const char* function,
            const char* file, long line) {
    const Library traceLibrary = openLibrary(library);
    if (traceLibrary == nullptr) {
        return;
    }
    const auto log = lookUp<FatalLogFunction>(traceLibrary, "rask_sds_log");
    const auto fatal = lookUp<FatalRecordFunction>(traceLibrary, "rask_sds_fatal");
    if (log == nullptr || fatal == nullptr) {
        return;
    }
    log(file, static_cast<int>(line), function, component,
        fatal(fatalGroup, fatalNumber, "assertion (%s) failed: %s", expression, message));
}

} // namespace tarn::lang::boost_assertion

namespace boost {

void assertion_failed(const char* expr, const char* function, const char* file, long line) {
    tarn::lang::boost_assertion::report(tarn::lang::boost_assertion::traceLibraryFile, expr, "", function,
                                        file, line);
}

void assertion_failed_msg(const char* expr, const char* msg, const char* function, const char* file,
                          long line) {
    tarn::lang::boost_assertion::report(tarn::lang::boost_assertion::traceLibraryFile, expr, msg, function,
                                        file, line);
}

} // namespace boost
