// The verdict: one sentence on what went wrong, the worst first, or that nothing did, and the
// exit status that says the same; and what makes a log no trace log at all.
#include "trace_log_fixture.h"

#include <filter_during_error.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::tracelog::logs {
namespace {

// A state that waits for the error's end, whichever states pass during one.
const char* const waiting = testcases::waiting().text;

const std::string firstError =
    event("10:00:01.000", "EvErrorAdded", noError, preparing, "EvErrorAdded [nErrors=1]") +
    record("10:00:01.000", 2, "ErrorHandler::requestSystemState [state=SystemStateService]");

const std::string roundEnds =
    event("10:00:02.000", "EvPreparedForOff", preparing, present) +
    event("10:00:03.000", "EvErrorRemoved", present, noError, "EvErrorRemoved [nErrors=0]") +
    record("10:00:03.000", 2, "ErrorHandler::requestEngineReboot");

TEST(VerdictTest, SaysWhatWentWrongOrThatNothingDid) {
    // The cases build on each other. A single fatal record turns "the client never answered" into
    // "no client was registered to answer", and a request for a waiting state during PrepareForOff
    // adds a finding without taking the first place from the stuck chart.
    const struct {
        const char* name;
        std::string log;
        const char* sentence;
        int status;
    } cases[] = {
        {"an error round that ends well",
         registered("10:00:00.000") + firstError + roundEnds +
             record("10:00:03.000", 2, "ErrorHandler::requestSystemState [state=SystemStateSleep]"),
         "nothing went wrong that the log shows (1 error episode); the promises it lets the checker judge "
         "hold",
         exitStatus::nothingFound},
        {"a chart stuck when the log ends", registered("10:00:00.000") + firstError,
         "stuck in PrepareForOff since line 4 (2026-12-24 10:00:01.000): the client never answered",
         exitStatus::found},
        {"stuck without a client",
         registered("10:00:00.000") + firstError + record("10:00:01.001", 0, "mClient not set"),
         "stuck in PrepareForOff since line 4 (2026-12-24 10:00:01.000): no client was registered to answer "
         "(and 1 more finding below)",
         exitStatus::found},
        {"a broken promise", registered("10:00:00.000") + firstError + roundEnds,
         "promise 3 (leaving an error) broken at line 10", exitStatus::found},
        {"stuck comes before a broken promise",
         registered("10:00:00.000") + firstError +
             record("10:00:01.000", 2,
                    std::string("ErrorHandler::requestSystemState [state=") + waiting + "]"),
         "stuck in PrepareForOff since line 4 (2026-12-24 10:00:01.000): the client never answered (and 1 "
         "more finding below)",
         exitStatus::found},
        {"only other components", "2026-12-24 10:00:00.000 | 9 | 2 | SPOOLER | s.cpp:1 | s | job 7 printed\n",
         "no record of the module (tag DALT_MIREL2): 1 record of other components", exitStatus::noModule},
        {"only records of the module not understood", record("10:00:00.000", 2, "hello"),
         "no record of the module understood: 1 record tagged DALT_MIREL2 whose text is none of its own",
         exitStatus::noModule},
    };
    for (const auto& testCase : cases) {
        AnalysisSettings settings;
        // Without this setting the broken promise would not be judged, and the sentences that
        // speak of promises could not come out.
        settings.promises = true;
        const ReadLog log({testCase.log}, settings);
        // The summary is printed on failure, since it shows the findings that the sentence only
        // counts.
        EXPECT_EQ(log.verdict.sentence, testCase.sentence) << testCase.name << "\n" << log.summary.str();
        EXPECT_EQ(log.verdict.status, testCase.status) << testCase.name;
    }
}

TEST(VerdictTest, AnUnreadableLogComesFirst) {
    const ReadLog log({registered("10:00:00.000") + firstError});
    const Positions positions({"a.log", "b.log", "c.gz"});
    // Two logs are unreadable: the first gives the sentence and the other is only counted.
    // Findings and summary are fresh and promises null, so just the counts come from the log read
    // above.
    const Verdict verdict = judge({"b.log is empty", "c.gz is not a text log"}, log.counts,
                                  Findings(30, {}, positions), nullptr, Summary());
    EXPECT_EQ(verdict.sentence, "b.log is empty; 1 more log cannot be read");
    EXPECT_EQ(verdict.status, exitStatus::unreadable);
}

TEST(VerdictTest, TellsALogThatIsNoTraceLog) {
    // The rows show how the counts lead to a reason: no lines at all, as many blank lines as
    // lines, or lines with NUL bytes, whose number returns in the sentence. In the last row a 1 in
    // the fourth place is enough for a trace log of four lines. A format given by the user changes
    // only the wording.
    const struct {
        LogShape shape;
        bool givenFormat;
        const char* why; // empty: a trace log
    } cases[] = {
        {{0, 0, 0, 0}, false, "is empty"},
        {{3, 3, 0, 0}, false, "holds only blank lines"},
        {{4, 0, 2, 0}, false, "is not a text log: 2 lines hold NUL bytes (a compressed or binary file?)"},
        {{4, 0, 0, 0},
         false,
         "holds no line in the layout of the stand-in trace library; --format gives another"},
        {{4, 0, 0, 0}, true, "holds no line in the layout that --format gives"},
        {{4, 1, 0, 1}, false, ""},
    };
    // A trace log yields no reason, and value_or turns that into the empty text of its row.
    for (const auto& testCase : cases) {
        EXPECT_EQ(unreadable(testCase.shape, testCase.givenFormat).value_or(""), testCase.why)
            << testCase.why;
    }
}

} // namespace
} // namespace tarn::tracelog::logs
