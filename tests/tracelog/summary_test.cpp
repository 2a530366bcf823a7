// The summary of a log: time in each state, the error episodes, what was held back or filtered
// during errors, discarded and unconsumed events, fatal records, and what the log's levels
// cannot tell.
#include "trace_log_fixture.h"

#include <filter_during_error.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::tracelog::logs {
namespace {

// A state that waits for the error's end, whichever states pass during one.
const char* const waiting = testcases::waiting().text;

using ::testing::HasSubstr;
using ::testing::Not;

// An error round at levels 1 to 3 with a request held back and one filtered.
std::string errorRound() {
    return registered("10:00:00.000") +
           event("10:00:10.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1)) +
           record("10:00:10.000", 2, textOf(records::systemStateRequest, "SystemStateService")) +
           event("10:00:11.000", "EvRequestSystemState", preparing, preparing,
                 textOf(records::stateRequested, waiting)) +
           machine("10:00:12.000", 3,
                   "Processing event [EvSoftswitchPressed] current state [ 1: {" + preparing + "} ]") +
           record("10:00:12.000", 2,
                  "Discarded event tarn::dvcprx::dalt_mirel::EvSoftswitchPressed in state "
                  "tarn::dvcprx::dalt_mirel::PrepareForOff") +
           machine("10:00:12.000", 2,
                   "Event processed [EvSoftswitchPressed] new state [ 1: {" + preparing + "} ]") +
           event("10:00:15.000", "EvPreparedForOff", preparing, present) +
           event("10:00:20.000", "EvNotifySystemState", present, present,
                 textOf(records::stateNotified, waiting)) +
           event("10:00:40.000", "EvErrorRemoved", present, noError, textOf(records::errorRemoved, 0)) +
           record("10:00:40.000", 2, textOf(records::engineRebootRequest)) +
           record("10:00:40.000", 2, textOf(records::systemStateRequest, waiting)) +
           machine("10:00:50.000", 3,
                   "Processing event [EvPreparedForOff] current state [ 1: {" + noError + "} ]") +
           machine("10:00:50.000", 2,
                   "unconsumed event [EvPreparedForOff] in state [ 1: {" + noError + "} ]") +
           machine("10:00:50.000", 2, "Current state [1: {" + noError + "} ]") +
           machine("10:00:50.000", 2,
                   "Event processed [EvPreparedForOff] new state [ 1: {" + noError + "} ]") +
           record("10:01:00.000", 1, "stopModule");
}

TEST(SummaryTest, TellsTheTimeInEachStateAndTheErrorEpisode) {
    // The whole round is read with its lines at levels 1, 2 and 3, so the summary must not say
    // that it cannot tell something.
    const ReadLog log({errorRound()});
    const std::string summary = log.summary.str();
    EXPECT_THAT(summary, HasSubstr("levels: 1, 2, 3; 0 fatal records\n"));
    EXPECT_THAT(summary, Not(HasSubstr("cannot tell")));
    // NoErrorPresent adds up two stays: 10 s from registration to the error at 10:00:10, and 20 s
    // from the removal at 10:00:40 to the last record at 10:01:00. Events that leave the chart in
    // its state, such as the softswitch one, add no entry.
    EXPECT_THAT(summary, HasSubstr("  NoErrorPresent  30.000 s, entered 2 times\n"
                                   "  PrepareForOff   5.000 s, entered 1 time\n"
                                   "  ErrorPresent    25.000 s, entered 1 time\n"));
    // The episode runs from 10:00:10 to 10:00:40: 5 s until EvPreparedForOff and 25 s in
    // ErrorPresent make up the 30 s.
    EXPECT_THAT(summary, HasSubstr("error episodes: 1\n  1. first error at line 4 (2026-12-24 10:00:10.000); "
                                   "EvPreparedForOff after 5.000 s; last error gone at line 19 (2026-12-24 "
                                   "10:00:40.000), ErrorPresent for 25.000 s; 30.000 s in all\n"));
    // The request arrives in PrepareForOff and so counts as held back; the notification arrives in
    // ErrorPresent and counts as filtered.
    EXPECT_THAT(summary, HasSubstr("held back while the client prepared for off:\n"
                                   "  EvRequestSystemState " +
                                   std::string(waiting) + ": 1\n"));
    EXPECT_THAT(summary, HasSubstr("filtered during an error:\n  EvNotifySystemState " +
                                   std::string(waiting) + ": 1\n"));
    // The record spells both names with their namespaces, and the summary shows the last part
    // alone.
    EXPECT_THAT(summary, HasSubstr("discarded events:\n  EvSoftswitchPressed in PrepareForOff: 1\n"));
    EXPECT_THAT(summary, HasSubstr("unconsumed events:\n  EvPreparedForOff in NoErrorPresent: 1\n"));
}

// A request and a notification of each state of the filter's table during an error: the summary
// counts both as filtered unless the state passes.
TEST(SummaryTest, CountsAsFilteredWhatWaitsForTheErrorsEnd) {
    for (const testcases::FilterCase& filtered : testcases::filterDuringError) {
        SCOPED_TRACE(filtered.text);
        // EvPreparedForOff comes before the two events so that both arrive in ErrorPresent. In
        // PrepareForOff the request would count as held back instead, as it does in errorRound.
        const ReadLog log(
            {registered("10:00:00.000") +
             event("10:00:10.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1)) +
             event("10:00:15.000", "EvPreparedForOff", preparing, present) +
             event("10:00:20.000", "EvNotifySystemState", present, present,
                   textOf(records::stateNotified, filtered.text)) +
             event("10:00:21.000", "EvRequestSystemState", present, present,
                   textOf(records::stateRequested, filtered.text))});
        const std::string summary = log.summary.str();
        const std::string state = filtered.text;
        // The two branches build matchers of different types, so each is wrapped in the same
        // Matcher type for the conditional to compile. For a state that passes, even the heading
        // must be absent; for the others the two counts are sought apart, which leaves their order
        // open.
        const auto counted =
            filtered.passes ? ::testing::Matcher<std::string>(Not(HasSubstr("filtered during an error:")))
                            : ::testing::Matcher<std::string>(
                                  ::testing::AllOf(HasSubstr("filtered during an error:\n"),
                                                   HasSubstr("  EvNotifySystemState " + state + ": 1\n"),
                                                   HasSubstr("  EvRequestSystemState " + state + ": 1\n")));
        EXPECT_THAT(summary, counted);
    }
}

TEST(SummaryTest, TimelineShowsEachStepOfTheRound) {
    const ReadLog log({errorRound()});
    EXPECT_THAT(
        log.timeline.str(),
        HasSubstr(
            "2026-12-24 10:00:10.000  line 4     EvErrorAdded nErrors=1: NoErrorPresent -> PrepareForOff\n"
            "2026-12-24 10:00:10.000  line 7       sent requestSystemState SystemStateService\n"));
    EXPECT_THAT(
        log.timeline.str(),
        HasSubstr("line 11    EvSoftswitchPressed: PrepareForOff -> PrepareForOff\n"
                  "2026-12-24 10:00:12.000  line 12      discarded EvSoftswitchPressed in PrepareForOff\n"));
}

// The same round with only some of its levels, as a device may be set to write.
std::string withLevels(const std::string& log, const std::string& kept) {
    std::istringstream in(log);
    std::string result;
    for (std::string line; std::getline(in, line);) {
        // Date and time fill 23 characters, so the first separator starts at index 23. Searching
        // from 24 skips it and finds the one after the 4711 field; three characters further on
        // stands the level. A fatal record has an F there and is dropped by the lists of digits
        // used below.
        const std::string level = line.substr(line.find(" | ", 24) + 3, 1);
        // The list is read as single characters: "12" keeps levels 1 and 2.
        if (kept.find(level) != std::string::npos) {
            result += line + "\n";
        }
    }
    return result;
}

TEST(SummaryTest, WithoutLevelThreeHasNoStateBeforeAnEvent) {
    // The "Processing event" lines are gone, but the "Event processed" lines carry the same times,
    // so PrepareForOff still lasts from 10:00:10 to 10:00:15.
    const ReadLog log({withLevels(errorRound(), "12")});
    EXPECT_THAT(log.summary.str(),
                HasSubstr("levels: 1, 2; 0 fatal records\n  cannot tell without level 3: the "
                          "state before an event; the log shows the state after each\n"));
    EXPECT_THAT(log.timeline.str(), HasSubstr("EvErrorAdded nErrors=1: ? -> PrepareForOff"));
    EXPECT_THAT(log.summary.str(), HasSubstr("  PrepareForOff   5.000 s, entered 1 time\n"));
    EXPECT_THAT(log.summary.str(), HasSubstr("EvPreparedForOff after 5.000 s"));
}

TEST(SummaryTest, WithoutLevelTwoHasOnlyTheStatesBeforeEachEvent) {
    // PrepareForOff now shows first before EvRequestSystemState at 10:00:11, and ErrorPresent
    // before EvNotifySystemState at 10:00:20. That gives the 9 s expected below, where the full
    // log gives 5 s.
    const ReadLog log({withLevels(errorRound(), "13")});
    const std::string summary = log.summary.str();
    EXPECT_THAT(summary,
                HasSubstr("levels: 1, 3; 0 fatal records\n  cannot tell without level 2: the state after an "
                          "event, the error count, the requests sent to the controller, discarded and "
                          "unconsumed events; the states are those before each event\n"));
    // The error count is missing from the step too, since it stood in the reaction, a record of
    // level 2.
    EXPECT_THAT(log.timeline.str(), HasSubstr("EvErrorAdded: NoErrorPresent -> ?"));
    // Each state shows first in the line before the event that follows the move into it.
    EXPECT_THAT(summary, HasSubstr("  PrepareForOff   9.000 s, entered 1 time\n"));
    // This looks for the heading of the list. The sentence on what cannot be told says "discarded
    // and unconsumed events", which does not contain these words.
    EXPECT_THAT(summary, Not(HasSubstr("discarded events")));
}

TEST(SummaryTest, WithLevelOneAloneTellsNoStates) {
    // Only the three registration records and stopModule are left.
    const ReadLog log({withLevels(errorRound(), "1")});
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr("levels: 1; 0 fatal records\n  cannot tell without levels 2 and 3: any state of the chart, "
                  "any event\n"));
    EXPECT_THAT(log.summary.str(), Not(HasSubstr("time in each state")));
}

TEST(SummaryTest, CountsNoTimeWhereTheLogsTimeGoesBack) {
    // The second log starts at 09:00:00, before the first one ends at 10:00:10. The stay in
    // PrepareForOff would last less than nothing, so it counts as 0 s, though its entry still
    // counts.
    const ReadLog log({registered("10:00:00.000") + event("10:00:10.000", "EvErrorAdded", noError, preparing),
                       event("09:00:00.000", "EvPreparedForOff", preparing, present)});
    EXPECT_THAT(log.summary.str(), HasSubstr("  NoErrorPresent  10.000 s, entered 1 time\n"
                                             "  PrepareForOff   0.000 s, entered 1 time\n"));
    // With two logs a place is told as name and line, with the names that ReadLog gives; line
    // numbers start again at 1 in the second log.
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr("  the log's time goes back 1 time, first at log2:1; the stays before count no time\n"));
}

TEST(SummaryTest, CountsFatalRecordsByText) {
    // The text that comes once is written last but expected first, so the list follows neither the
    // order of the log nor the counts.
    const ReadLog log({registered("10:00:00.000") + record("10:00:01.000", 0, "mClient not set") +
                       record("10:00:02.000", 0, "mClient not set") +
                       record("10:00:03.000", 0, "Illegal access: active object thread required")});
    EXPECT_THAT(log.summary.str(),
                HasSubstr("fatal records:\n  Illegal access: active object thread required: 1\n"
                          "  mClient not set: 2\n"));
}

TEST(SummaryTest, ALongLogGetsItsTimelineOnlyWhenAsked) {
    std::string log = registered("10:00:00.000");
    for (std::size_t round = 0; round <= TimelineWriter::shortLog; ++round) {
        log += event("10:00:01.000", "EvSoftswitchPressed", noError, noError);
    }
    const ReadLog unasked({log});
    EXPECT_EQ(unasked.timeline.str(), "timeline: 204 steps, more than 200; --timeline writes them\n\n");
    AnalysisSettings settings;
    settings.timeline = true;
    const ReadLog asked({log}, settings);
    EXPECT_THAT(asked.timeline.str(), HasSubstr("line 404   EvSoftswitchPressed"));
}

} // namespace
} // namespace tarn::tracelog::logs
