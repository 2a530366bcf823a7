// Failed Boost assertions as fatal records of the trace library under the tag "BOOST".
#include "trace_capture.h"

#include <boost_assertion_report.h>

#include <boost/assert.hpp>
#include <boost/current_function.hpp>

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tarn::lang::testing {
namespace {

TEST(BoostAssertion, BecomesAFatalRecordUnderBoostWithTheExpressionAndAnEmptyMessage) {
    const TraceCapture capture("none");
    const int one = 1;

    // Must stay directly above the assertion, since the record is expected to carry the line of
    // the macro.
    const int line = __LINE__ + 1;
    // The macro turns its argument into text, so the spelling "one == 2" reappears in the expected
    // message. The assertion has to return rather than abort for the checks below to run.
    BOOST_ASSERT(one == 2);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].fatal);
    EXPECT_EQ(records[0].group, 1);
    EXPECT_EQ(records[0].number, 11504);
    EXPECT_EQ(records[0].component, "BOOST");
    EXPECT_EQ(records[0].message, "assertion (one == 2) failed: ");
    EXPECT_EQ(records[0].file, __FILE__);
    EXPECT_EQ(records[0].line, line);
    EXPECT_EQ(records[0].function, BOOST_CURRENT_FUNCTION);
    // The fatal record arrived with the levels at "none", and without traceEnabled having been
    // asked.
    EXPECT_EQ(fen::rask::callCounts().traceEnabled, 0);
}

TEST(BoostAssertion, WithAMessageCarriesBoostsMessage) {
    const TraceCapture capture("none");

    // The condition is evaluated before the failure is reported, when nothing has been captured
    // yet: 0 == 7 is false, and the failure then adds the one record checked below.
    BOOST_ASSERT_MSG(capture.records().size() == 7, "seven records expected");

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "assertion (capture.records().size() == 7) failed: seven records expected");
}

#if defined(_WIN32)
const std::string librarySuffix = ".dll";
// The handle is never released, so the library stays loaded until the process ends.
bool loads(const std::string& library) {
    return LoadLibraryA(library.c_str()) != nullptr;
}
#else
const std::string librarySuffix = ".so";
bool loads(const std::string& library) {
    return dlopen(library.c_str(), RTLD_NOW) != nullptr;
}
#endif

TEST(BoostAssertion, WritesNothingWhenTheTraceLibraryOrItsFunctionsCannotBeFound) {
    const std::string missing = "no.such.library";
    const std::string withoutLog = HALF_TRACE_LIBRARY;
    // Proves that this library can be loaded, so that the silence below comes from its lacking
    // functions and not from a missing file as in the other case.
    ASSERT_TRUE(loads(withoutLog));

    const TraceCapture capture;
    for (const std::string& library : {missing, withoutLog}) {
        boost_assertion::report(library.c_str(), "false", "", "f()", "file.cpp", 1);
    }

    EXPECT_TRUE(capture.records().empty());
}

} // namespace
} // namespace tarn::lang::testing
