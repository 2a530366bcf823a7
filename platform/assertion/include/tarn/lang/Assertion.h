// The assertion service: where a failed check of the support library is reported.
//
// fatal writes the report and ends the process; it never returns to its caller. A host may
// install its own handler (tests install one that throws, so that a report can be checked
// without a death test); if a handler returns, the process ends all the same.
//
// fatal is expanded in the caller's binary and calls the handler from there. With the static
// runtime of the Windows target an exception cannot cross a DLL boundary, so this keeps a
// throwing test handler and the test that catches its exception in one binary.
#pragma once

#include <tarn/iface/Export.h>

#include <functional>
#include <string>

#if defined(TARN_BUILDING_ASSERTION)
#define TARN_ASSERTION_API TARN_EXPORT
#else
#define TARN_ASSERTION_API TARN_IMPORT
#endif

namespace tarn::lang {

struct AssertionReport {
    std::string component;
    std::string file;
    std::string function;
    int line = 0;
    std::string message;
};

using AssertionHandler = std::function<void(const AssertionReport&)>;

namespace assertion_detail {
// The installed handler, or an empty one when none is installed.
TARN_ASSERTION_API AssertionHandler installedHandler();
// Writes the report to standard error and ends the process.
[[noreturn]] TARN_ASSERTION_API void reportAndAbort(const AssertionReport& report);
} // namespace assertion_detail

class Assertion {
public:
    [[noreturn]] static void fatal(const char* component, const char* file, const char* function, int line,
                                   const char* message) {
        const AssertionReport report{component, file, function, line, message};
        if (const AssertionHandler handler = assertion_detail::installedHandler()) {
            handler(report);
        }
        assertion_detail::reportAndAbort(report);
    }

    // Installs a handler in place of the default report on standard error; an empty handler
    // restores the default. Returns the handler installed before.
    TARN_ASSERTION_API static AssertionHandler setHandler(AssertionHandler handler);
};

} // namespace tarn::lang
