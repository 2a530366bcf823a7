// Trace lines, fatal records and assertion checks as the trace library and the assertion
// service receive them.
#include "trace_capture.h"

#include <tarnlang_trace.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tarn::lang::testing {
namespace {

// A member of a namespaced class with a lambda, to see the function names that records carry.
struct TracingWorker {
    // Both numbers are noted at run time, so the test holds no fixed line numbers that an edit
    // higher up would break.
    int traceLine = 0;
    int lambdaLine = 0;

    void work(int count);
};

void TracingWorker::work(int count) {
    const std::string what = "parts";
    // The trace statement must stay on the very next line, here and in the lambda, or the noted
    // number no longer matches the record's.
    traceLine = __LINE__ + 1;
    // A std::string goes straight to %s, which plain printf could not take; the record's text
    // shows that it is converted.
    TARN_TRACE(2, "made %d %s", count, what);
    // The lambda is called on the spot. It is there because a trace inside it carries a function
    // name of its own, ending in the lambda's marker.
    [this] {
        lambdaLine = __LINE__ + 1;
        TARN_TRACE(1, "done");
    }();
}

TEST(TraceStatement, WritesOneLineWithItsLocationComponentAndFormattedText) {
    // The capture has to exist before the worker runs, so that both lines are there to be read.
    const TraceCapture capture;
    TracingWorker worker;
    worker.work(3);

    const auto records = capture.records();
    // This stops the test on a wrong count, since the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "made 3 parts");
    EXPECT_EQ(records[0].level, 2);
    EXPECT_FALSE(records[0].fatal);
    EXPECT_EQ(records[0].component, "DALT_MIREL2");
    EXPECT_EQ(records[0].file, __FILE__);
    EXPECT_EQ(records[0].line, worker.traceLine);
    // The name has its namespaces and class but neither return type nor parameters: work(int)
    // appears as plain work.
    EXPECT_EQ(records[0].function, "tarn::lang::testing::{anonymous}::TracingWorker::work");
    EXPECT_EQ(records[1].line, worker.lambdaLine);
    EXPECT_EQ(records[1].function, "tarn::lang::testing::{anonymous}::TracingWorker::work::<lambda()>");

    // Each of the two statements asks for its level once, builds one message and logs it once.
    const auto counts = fen::rask::callCounts();
    EXPECT_EQ(counts.traceEnabled, 2);
    EXPECT_EQ(counts.traceMessage, 2);
    EXPECT_EQ(counts.traceLog, 2);
}

TEST(TraceStatement, AtADisabledLevelAsksTheLevelAndEvaluatesNothing) {
    // The text lists the enabled levels and is no threshold: 2 is off although 1 and 3 are on.
    const TraceCapture capture("1,3");
    int evaluated = 0;
    // The argument counts its own calls, so a macro that built its arguments before asking for the
    // level would leave 1 here instead of 0.
    const auto argument = [&evaluated] {
        ++evaluated;
        return std::string("costly");
    };

    TARN_TRACE(2, "%s", argument());

    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(capture.records().empty());
    const auto counts = fen::rask::callCounts();
    // The level is asked for once, and the answer ends the statement before a message is built.
    EXPECT_EQ(counts.traceEnabled, 1);
    EXPECT_EQ(counts.traceMessage, 0);
    EXPECT_EQ(counts.traceLog, 0);
}

TEST(FatalDiagnostic, IsWrittenWithEveryLevelDisabledAndWithoutAskingForOne) {
    const TraceCapture capture("none");

    TARN_FATAL("mClient not set");

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].fatal);
    // The statement passes only its text, so group, number and component are filled in behind it.
    EXPECT_EQ(records[0].group, 1);
    EXPECT_EQ(records[0].number, 11504);
    EXPECT_EQ(records[0].message, "mClient not set");
    EXPECT_EQ(records[0].component, "DALT_MIREL2");
    // gtest turns a TEST into a class named from suite and test, whose TestBody holds the code.
    // Renaming this test changes the expected name too.
    EXPECT_EQ(records[0].function, "tarn::lang::testing::{anonymous}::FatalDiagnostic_"
                                   "IsWrittenWithEveryLevelDisabledAndWithoutAskingForOne_Test::TestBody");
    const auto counts = fen::rask::callCounts();
    // A fatal record has its own path and does not go through the level question at all.
    EXPECT_EQ(counts.traceEnabled, 0);
    EXPECT_EQ(counts.fatalRecord, 1);
    EXPECT_EQ(counts.fatalLog, 1);
}

// A named function gives the report a plain function name instead of a lambda's. The condition is
// reported as it is written in the source, so rewording value > 0 changes the expected message.
void checkPositive(int value) {
    TARN_ASSERT(value > 0, "Value %s is not positive", std::to_string(value));
}

TEST(AssertionCheck, ReportsTheFilledMessageAndTheConditionToTheAssertionService) {
    const AssertionReport report = failedAssertion([] { checkPositive(-4); });

    // The filled text comes first, then the condition in brackets.
    EXPECT_EQ(report.message, "Value -4 is not positive: [value > 0]");
    EXPECT_EQ(report.component, "DALT_MIREL2");
    EXPECT_EQ(report.file, __FILE__);
    EXPECT_EQ(report.function, "tarn::lang::testing::{anonymous}::checkPositive");
}

TEST(AssertionCheck, WithoutArgumentsKeepsTheTextUnformatted) {
    // A formatting pass would turn the lone '%' into the fallback text.
    const AssertionReport report = failedAssertion([] { TARN_ASSERT(1 + 1 == 3, "100% wrong"); });

    EXPECT_EQ(report.message, "100% wrong: [1 + 1 == 3]");
}

TEST(AssertionCheck, ThatHoldsEvaluatesNoArgumentAndReportsNothing) {
    int evaluated = 0;
    // The increment sits inside the macro's argument, so a single evaluation would show in the
    // count even if nothing were reported.
    const AssertionReport report =
        failedAssertion([&evaluated] { TARN_ASSERT(true, "never %s", std::to_string(++evaluated)); });

    EXPECT_EQ(evaluated, 0);
    // An empty message is how the helper shows that no assertion failed.
    EXPECT_TRUE(report.message.empty());
}

} // namespace
} // namespace tarn::lang::testing
