// --mermaid's pictures: the Gantt chart's lanes, colours and ticks, its size held within what
// Mermaid draws, the state diagram's colours and shares, and a log that shows no state.
#include "trace_log_fixture.h"

#include <DiagramStyle.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace tarn::tracelog::logs {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One whole round, from NoErrorPresent through PrepareForOff and ErrorPresent and back. start to
// prepared is the stay in PrepareForOff, and prepared to gone the stay in ErrorPresent; equal
// times give a stay of no length.
std::string errorRound(const std::string& start, const std::string& prepared, const std::string& gone) {
    return event(start, "EvErrorAdded", noError, preparing, "EvErrorAdded [nErrors=1]") +
           event(prepared, "EvPreparedForOff", preparing, present) +
           event(gone, "EvErrorRemoved", present, noError, "EvErrorRemoved [nErrors=0]");
}

// The Gantt chart's text, between its fences.
std::string gantt(const std::string& markdown) {
    // The 11 is the length of the opening fence with its newline: three backticks, seven letters
    // and the line end. The first such fence is taken, so the markdown must hold one and the Gantt
    // chart must come before the state diagram.
    const std::size_t start = markdown.find("```mermaid\n") + 11;
    // The search begins behind the opening fence, so it finds the closing one.
    return markdown.substr(start, markdown.find("```", start) - start);
}

TEST(ChartsTest, GanttHasALanePerStateInTheErrorColours) {
    // The times give stays of 10, 5 and 25 s, numbered s1 to s3 in the order in which they begin.
    // The episode runs from 10:00:10 to 10:00:40 and so covers PrepareForOff and ErrorPresent
    // together.
    const ReadLog log(
        {registered("10:00:00.000") + errorRound("10:00:10.000", "10:00:15.000", "10:00:40.000")});
    const std::string chart = gantt(log.mermaid.str());
    EXPECT_THAT(chart,
                HasSubstr("section NoErrorPresent\n    10.0 s :s1, 2026-12-24 10:00:00.000, 2026-12-24 "
                          "10:00:10.000\n"));
    EXPECT_THAT(chart, HasSubstr("section PrepareForOff\n    5.0 s :active, s2, "));
    EXPECT_THAT(chart, HasSubstr("section ErrorPresent\n    25.0 s :crit, s3, "));
    EXPECT_THAT(chart, HasSubstr("section Error episodes\n    episode 1 :crit, e1, 2026-12-24 10:00:10.000, "
                                 "2026-12-24 10:00:40.000\n"));
    EXPECT_THAT(chart, HasSubstr("displayMode: compact\n"));
    // The tags active and crit only choose a theme variable. The lanes get their colours because
    // the chart sets those variables to the same constants that the state diagram uses for its
    // styles.
    EXPECT_THAT(chart,
                HasSubstr("activeTaskBkgColor: \"" + calls::hexColour(calls::preparingColour) + "\"\n"));
    EXPECT_THAT(chart, HasSubstr("critBkgColor: \"" + calls::hexColour(calls::presentColour) + "\"\n"));
}

TEST(ChartsTest, TicksFollowTheSpan) {
    // The span runs from the registration at 10:00:00.000 to the row's end. The tick grows with it
    // so that the axis stays readable: 4 ms in steps of 1 gives 4 ticks, 300 ms in steps of 50
    // gives 6, 2 s in steps of 200 ms gives 10, and 13 h in steps of 2 h gives 6. The axis format
    // drops the parts that are finer than the tick needs.
    const struct {
        const char* end;
        const char* ticks;
    } cases[] = {
        {"10:00:00.004", "    axisFormat %S.%L\n    tickInterval 1millisecond\n"},
        {"10:00:00.300", "    axisFormat %S.%L\n    tickInterval 50millisecond\n"},
        {"10:00:02.000", "    axisFormat %M:%S.%L\n    tickInterval 200millisecond\n"},
        {"10:00:30.000", "    axisFormat %H:%M:%S\n    tickInterval 5second\n"},
        {"12:40:00.000", "    axisFormat %H:%M\n    tickInterval 30minute\n"},
        {"23:00:00.000", "    axisFormat %H:%M\n    tickInterval 2hour\n"},
    };
    for (const auto& testCase : cases) {
        // The one event only sets where the log ends.
        const ReadLog log({registered("10:00:00.000") + event(testCase.end, "EvErrorAdded", noError,
                                                              preparing, "EvErrorAdded [nErrors=1]")});
        EXPECT_THAT(gantt(log.mermaid.str()), HasSubstr(testCase.ticks)) << testCase.end;
    }
}

TEST(ChartsTest, GanttHoldsWhatMermaidDrawsAndCountsTheRest) {
    std::string log = registered("10:00:00.000");
    for (int round = 0; round < 1000; ++round) {
        char start[32];
        char gone[32];
        // Rounds are 6 s apart, so ten fill a minute and 600 an hour. Round 999 gives hour 10 + 1,
        // minute 99 % 60 = 39 and second 9 * 6 = 54, thus 11:39:54.
        std::snprintf(start, sizeof start, "%02d:%02d:%02d.000", 10 + round / 600, round / 10 % 60,
                      round % 10 * 6);
        std::snprintf(gone, sizeof gone, "%02d:%02d:%02d.500", 10 + round / 600, round / 10 % 60,
                      round % 10 * 6);
        // start is passed twice, so PrepareForOff lasts no time and ErrorPresent half a second.
        log += errorRound(start, start, gone);
    }
    const ReadLog read({log});
    EXPECT_LE(gantt(read.mermaid.str()).size(), calls::mermaidTextLimit);
    // This keeps the test honest: if the whole log fitted, the size check above would prove
    // nothing.
    EXPECT_GT(read.chart.staysLeftOut, 0U);
    // A stay is either drawn or counted as left out, so none goes missing unnoticed.
    EXPECT_EQ(read.chart.staysDrawn + read.chart.staysLeftOut, read.stays);
}

TEST(ChartsTest, StateDiagramColoursByMeaningAndLabelsTheShare) {
    // The log lasts 120 s, because the stopModule record ends the last stay. NoErrorPresent has 30
    // s before the round and 60 s after it, 90 s or 75 %; ErrorPresent has 25 s, 20.8 % rounded to
    // 21.
    const ReadLog log({registered("10:00:00.000") +
                       errorRound("10:00:30.000", "10:00:35.000", "10:01:00.000") +
                       record("10:02:00.000", 1, "stopModule")});
    const std::string markdown = log.mermaid.str();
    // Cutting off what comes before keeps the Gantt chart's text from meeting these expectations.
    const std::string diagram = markdown.substr(markdown.find("stateDiagram-v2"));
    EXPECT_THAT(diagram, HasSubstr("    NoErrorPresent : NoErrorPresent, 75 % of the time, 1 min 30 s\n"
                                   "    class NoErrorPresent NoErrorPresentStyle\n"));
    EXPECT_THAT(diagram, HasSubstr("    ErrorPresent : ErrorPresent, 21 % of the time, 25.0 s\n"));
    EXPECT_THAT(diagram,
                HasSubstr("classDef ErrorPresentStyle fill:" + calls::hexColour(calls::presentColour)));
    EXPECT_THAT(diagram,
                HasSubstr("classDef PrepareForOffStyle fill:" + calls::hexColour(calls::preparingColour)));
}

TEST(ChartsTest, ALogWithoutTheChartsStatesDrawsNone) {
    // Neither the registration nor stopModule names a state; only the event lines do.
    const ReadLog log({registered("10:00:00.000") + record("10:00:05.000", 1, "stopModule")});
    EXPECT_THAT(
        log.mermaid.str(),
        HasSubstr("The log holds no state of the chart: its states are written at levels 2 and 3.\n"));
    // Not even an empty fence may be left, as it would show as a broken picture.
    EXPECT_THAT(log.mermaid.str(), Not(HasSubstr("```mermaid")));
}

} // namespace
} // namespace tarn::tracelog::logs
