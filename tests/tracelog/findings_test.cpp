// Each finding from a small log that shows it, with the line and time where it shows; and logs
// that show nothing wrong give none.
#include "trace_log_fixture.h"

#include <filter_during_error.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::tracelog::logs {
namespace {

// A state that waits for the error's end, whichever states pass during one.
const char* const waiting = testcases::waiting().text;

using ::testing::HasSubstr;

const std::string firstError =
    event("10:00:01.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1));

// The waits are plain differences between the times in the logs: 10:00:01 to 10:05:00 is 299 s,
// and 10:00:03 to 10:30:00 is 1797 s. Changing a time in a row means working out its seconds and
// its words again.
TEST(FindingsTest, EachFromALogThatShowsIt) {
    const struct {
        const char* name;
        // In the row that ends unanswered, the second EvErrorAdded leaves the chart in
        // PrepareForOff. It is no answer and does not start the wait anew, so the wait counts from
        // 10:00:01 to 12:00:02, which is 7201 s.
        std::string log;
        std::string expected; // the finding's line as the summary writes it
    } cases[] = {
        {"a prepareForOff answered later than the stuck limit",
         registered("10:00:00.000") + firstError +
             event("10:05:00.000", "EvPreparedForOff", preparing, present),
         "line 4 (2026-12-24 10:00:01.000): prepareForOff answered only after 299.000 s (4 min 59 s), by "
         "EvPreparedForOff at line 7 (2026-12-24 10:05:00.000)\n"},
        {"a prepareForOff left unanswered by the stop",
         registered("10:00:00.000") + firstError + record("10:05:00.000", 1, "stopModule") +
             event("10:05:00.000", "EvStop", preparing, "Stopped"),
         "line 4 (2026-12-24 10:00:01.000): prepareForOff unanswered for 299.000 s (4 min 59 s), until "
         "EvStop at "
         "line 8 (2026-12-24 10:05:00.000); no EvPreparedForOff came: the client did not answer"},
        {"a prepareForOff still unanswered when the log ends",
         registered("10:00:00.000") + firstError +
             record("10:00:02.000", 2, textOf(records::systemStateRequest, "SystemStateService")) +
             event("12:00:02.000", "EvErrorAdded", preparing, preparing, textOf(records::errorAdded, 2)),
         "line 4 (2026-12-24 10:00:01.000): prepareForOff still unanswered when the log ends at 2026-12-24 "
         "12:00:02.000, 7201.000 s (2 h 0 min 1 s) later: the chart waits in PrepareForOff from 2026-12-24 "
         "10:00:01.000 on"},
        {"mClient not set on a prepareForOff",
         registered("10:00:00.000") + firstError +
             record("10:00:01.000", 2, textOf(records::systemStateRequest, "SystemStateService")) +
             record("10:00:01.001", 0, "mClient not set"),
         "line 8 (2026-12-24 10:00:01.001): \"mClient not set\" on the prepareForOff of line 4: no client "
         "heard "
         "it"},
        {"a count below 0",
         registered("10:00:00.000") +
             event("10:00:01.000", "EvErrorRemoved", noError, noError, textOf(records::errorRemoved, -1)),
         "line 4 (2026-12-24 10:00:01.000): EvErrorRemoved brought the error count to -1: more errors "
         "removed "
         "than added"},
        {"an event after EvStop",
         registered("10:00:00.000") + record("10:00:01.000", 1, "stopModule") +
             event("10:00:01.000", "EvStop", noError, "Stopped") +
             event("10:00:02.000", "EvRequestSystemState", "Stopped", "Stopped"),
         "line 7 (2026-12-24 10:00:02.000): event EvRequestSystemState processed after EvStop"},
        {"a lifecycle step refused",
         registered("10:00:00.000") + record("10:00:01.000", 1, "initModule") +
             record("10:00:01.000", 0, "mErrorHandler already set"),
         "line 5 (2026-12-24 10:00:01.000): initModule refused: \"mErrorHandler already set\""},
        {"a second client", registered("10:00:00.000") + record("10:00:01.000", 0, "mClient already set"),
         "line 4 (2026-12-24 10:00:01.000): a second setClient: \"mClient already set\"; the new client "
         "replaces the first"},
        // initModule has one refusal of its own; this record is an event's, before any chart.
        {"a call refused after a step that ran",
         record("10:00:00.000", 1, "initModule") + record("10:00:01.000", 0, "mStateMachine not set"),
         "line 2 (2026-12-24 10:00:01.000): a call refused: \"mStateMachine not set\""},
        {"a gap while requests waited",
         registered("10:00:00.000") + firstError +
             event("10:00:02.000", "EvPreparedForOff", preparing, present) +
             event("10:00:03.000", "EvRequestSystemState", present, present,
                   textOf(records::stateRequested, waiting)) +
             event("10:30:00.000", "EvErrorAdded", present, present, textOf(records::errorAdded, 2)),
         "line 12 (2026-12-24 10:30:00.000): nothing for 1797.000 s (29 min 57 s) while 1 system-state "
         "request of "
         "the client waited, held back since line 9 (2026-12-24 10:00:03.000)"},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log});
        // The two blanks are the summary's indent for a finding, so the text has to begin its
        // line. Only a part is compared: some rows stop before the line's end, and further
        // findings would not fail a row.
        EXPECT_THAT(log.summary.str(), HasSubstr("  " + testCase.expected)) << testCase.name;
    }
}

// An error round every few seconds, the first starting at the given second after 10:00.
std::string errorRounds(int rounds, int everySeconds) {
    std::string log = registered("10:00:00.000");
    for (int round = 0; round < rounds; ++round) {
        char start[32];
        char gone[32];
        // The seconds are split into minutes and seconds: round 2 at every 40 s is 81, thus
        // 10:01:21. The hour is fixed, so the last round has to start within the hour.
        std::snprintf(start, sizeof start, "10:%02d:%02d.000", (1 + round * everySeconds) / 60,
                      (1 + round * everySeconds) % 60);
        std::snprintf(gone, sizeof gone, "10:%02d:%02d.500", (1 + round * everySeconds) / 60,
                      (1 + round * everySeconds) % 60);
        log += event(start, "EvErrorAdded", noError, preparing, "EvErrorAdded [nErrors=1]") +
               event(start, "EvPreparedForOff", preparing, present) +
               event(gone, "EvErrorRemoved", present, noError, "EvErrorRemoved [nErrors=0]");
    }
    return log;
}

TEST(FindingsTest, NamesTheBurstOfAFlappingError) {
    const ReadLog log({errorRounds(4, 2)});
    // One finding covers all four episodes: a burst that goes on is extended and not reported
    // again with each new error.
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr("findings: 1\n  line 4 (2026-12-24 10:00:01.000): errors came and went 4 times in "
                  "6.500 s, from line 4 (2026-12-24 10:00:01.000) to line 33 (2026-12-24 10:00:07.500): "
                  "the error flaps (--flapping 3/60)\n"));
}

TEST(FindingsTest, FlappingFollowsTheRateGiven) {
    // A rate is a number of episodes and a number of seconds. Rounds 40 s apart start at seconds
    // 1, 41 and 81, too wide for 60 s but not for 90. With {2, 2} the starts lie exactly 2 s apart
    // and still count, so the limit itself is included; from the first start to the second end it
    // would be 2.5 s. Six episodes in a row at that rate make one burst, not five.
    const struct {
        int rounds;
        int everySeconds;
        FlappingRate rate;
        std::size_t bursts;
    } cases[] = {
        {2, 2, {3, 60}, 0},                     // two episodes are no burst
        {3, 40, {3, 60}, 0},                    // three, but over 81 s
        {3, 40, {3, 90}, 1}, {6, 2, {2, 1}, 0}, // one every 2 s is slower than two a second
        {6, 2, {2, 2}, 1},
    };
    for (const auto& testCase : cases) {
        AnalysisSettings settings;
        settings.flapping = testCase.rate;
        const ReadLog log({errorRounds(testCase.rounds, testCase.everySeconds)}, settings);
        // The number of all findings is compared, so these logs must give no finding of another
        // kind.
        EXPECT_EQ(log.found.size(), testCase.bursts)
            << testCase.rounds << " rounds every " << testCase.everySeconds << " s\n"
            << log.summary.str();
    }
}

TEST(FindingsTest, NamesWhyAPrepareForOffWaitsWhenNoClientHeardIt) {
    const ReadLog log(
        {registered("10:00:00.000") + firstError + record("10:00:01.001", 0, "mClient not set")});
    EXPECT_THAT(log.summary.str(), HasSubstr("on; no client was registered (\"mClient not set\" at line 7)"));
}

TEST(FindingsTest, TheLogEndsAtItsLastRecordOfAnyComponent) {
    // The module's own last record is at 10:00:01, so by itself it would give no wait at all. The
    // other component's record an hour later shows that the log went on, and makes it 3600 s.
    const ReadLog log({registered("10:00:00.000") + firstError +
                       "2026-12-24 11:00:01.000 | 9 | 2 | SPOOLER | s.cpp:1 | s | job 7 rejected\n"});
    EXPECT_THAT(log.summary.str(), HasSubstr("prepareForOff still unanswered when the log ends at 2026-12-24 "
                                             "11:00:01.000, 3600.000 s (1 h 0 min 0 s) later"));
}

TEST(FindingsTest, PutsTheStuckChartInTheSummarysFirstLines) {
    const ReadLog log({registered("10:00:00.000") + firstError});
    std::istringstream summary(log.summary.str());
    std::string line;
    // The loop leaves the fourth line in line, so the stuck chart has to be named exactly there,
    // ahead of the longer parts of the summary.
    for (int number = 0; number < 4 && std::getline(summary, line);) {
        ++number;
    }
    EXPECT_THAT(line, HasSubstr("the chart waits in PrepareForOff from 2026-12-24 10:00:01.000 on"));
}

TEST(FindingsTest, NoneInAnErrorRoundThatEndsWell) {
    // The answer comes after one second, the count returns to 0 and the error comes only once, so
    // neither the stuck limit, the count nor the flapping rate is touched.
    const ReadLog log(
        {registered("10:00:00.000") + firstError +
         event("10:00:02.000", "EvPreparedForOff", preparing, present) +
         event("10:00:03.000", "EvErrorRemoved", present, noError, textOf(records::errorRemoved, 0)) +
         record("10:00:03.000", 2, textOf(records::engineRebootRequest))});
    EXPECT_TRUE(log.found.empty());
    // The summary says so in words, so that a reader can tell a log without findings from a
    // missing section.
    EXPECT_THAT(log.summary.str(), HasSubstr("findings: none"));
}

TEST(FindingsTest, KeepsTheFirstTenOfAKindAndCountsTheRest) {
    std::string log = registered("10:00:00.000");
    for (int round = 0; round < 12; ++round) {
        // Adding an error brings the count back to 0, so each removal is a new fall to -1 and the
        // log shows twelve of them.
        log += event("10:00:01.000", "EvErrorRemoved", noError, noError, textOf(records::errorRemoved, -1)) +
               event("10:00:01.000", "EvErrorAdded", noError, noError, textOf(records::errorAdded, 0));
    }
    const ReadLog read({log});
    // The limit holds for the list of findings itself and not just for its printing: ten are kept,
    // and the other two survive only as a count.
    EXPECT_EQ(read.found.size(), 10U);
    EXPECT_THAT(read.summary.str(), HasSubstr("and 2 more count below 0"));
}

} // namespace
} // namespace tarn::tracelog::logs
