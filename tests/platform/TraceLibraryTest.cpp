// The trace library: level gating, the records a sink receives, their line, and call counts.
#include <fen_rask_host.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace fen::rask {
namespace {

using ::testing::ElementsAre;

// Probes one level beyond each end of the accepted range 0 to 63, so that a stray -1 or 64 would
// show up in the set.
std::set<int> enabledLevels() {
    std::set<int> enabled;
    for (int level = -1; level <= 64; ++level) {
        if (trace_enabled(level) != 0) {
            enabled.insert(level);
        }
    }
    return enabled;
}

// Levels, sink and call counts belong to the library rather than to a test object, so they are put
// back around each test.
class TraceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLevels("none");
        setSink([this](const Record& record) { mRecords.push_back(record); });
        resetCallCounts();
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        setSink({});
        setLevels("none");
    }

    std::vector<Record> mRecords;
};

TEST_F(TraceLibraryTest, SetLevelsEnablesExactlyTheListedLevelsAndRejectsAnythingElse) {
    struct Case {
        const char* text;
        bool accepted;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {"1,2,3", true, {1, 2, 3}},
        {" 2 , 3 ", true, {2, 3}},
        {"0,63", true, {0, 63}},
        {"none", true, {}},
        {"", true, {}},
        {"1,,2", false, {5}},
        {"1,x", false, {5}},
        {"64", false, {5}},
        {"-1", false, {5}},
        {"1;2", false, {5}},
        {"1,", false, {5}},
    };
    for (const Case& levels : cases) {
        SCOPED_TRACE(levels.text);
        // Starting from level 5 tells the outcomes apart. An accepted text replaces the set, so
        // "1,2,3" leaves no 5; a rejected one changes nothing, so "1,,2" still gives {5} and not a
        // half-applied {1}.
        setLevels("5");
        EXPECT_EQ(setLevels(levels.text), levels.accepted);
        EXPECT_EQ(enabledLevels(), levels.enabled);
    }
}

TEST_F(TraceLibraryTest, SetLevelEnabledSwitchesOneLevelAndLeavesTheOthers) {
    setLevels("1,3");
    setLevelEnabled(2, true);
    setLevelEnabled(3, false);
    // Level 64 is out of range and must be ignored. From {1, 3}, adding 2 and removing 3 leaves
    // {1, 2}.
    setLevelEnabled(64, true);
    EXPECT_EQ(enabledLevels(), (std::set<int>{1, 2}));
}

TEST_F(TraceLibraryTest, TheSinkReceivesTraceLinesWithTheLevelLastAskedForAndFatalRecords) {
    setLevels("2");
    // The call is made for its side effect: it sets the level that the next trace line carries.
    trace_enabled(2);
    rask_trc_log("errorstate.cpp", 42, "tarn::Container::react", "DALT_MIREL2",
                 rask_trc_msg("EvErrorAdded [nErrors=%d] %s", 1, "text"));
    rask_sds_log("errorhandler.cpp", 7, "tarn::ErrorHandler::setClient", "DALT_MIREL2",
                 rask_sds_fatal(1, 11504, "mClient %s", "not set"));

    ASSERT_EQ(mRecords.size(), 2u);
    const Record& line = mRecords[0];
    EXPECT_FALSE(line.fatal);
    EXPECT_EQ(line.level, 2);
    EXPECT_EQ(line.component, "DALT_MIREL2");
    EXPECT_EQ(line.file, "errorstate.cpp");
    EXPECT_EQ(line.line, 42);
    EXPECT_EQ(line.function, "tarn::Container::react");
    EXPECT_EQ(line.message, "EvErrorAdded [nErrors=1] text");
    const Record& fatal = mRecords[1];
    EXPECT_TRUE(fatal.fatal);
    // A fatal record does not take the level last asked for, which is still 2 here; it is
    // identified by the group and number given to rask_sds_fatal.
    EXPECT_EQ(fatal.level, 0);
    EXPECT_EQ(fatal.group, 1);
    EXPECT_EQ(fatal.number, 11504);
    EXPECT_EQ(fatal.message, "mClient not set");
}

TEST_F(TraceLibraryTest, EachThreadsLinesCarryTheLevelThatThreadAskedFor) {
    // No level is enabled here, yet both lines arrive: asking sets the level, and heeding the
    // answer is left to the caller.
    trace_enabled(2);
    std::thread other([] {
        trace_enabled(3);
        rask_trc_log("f", 1, "g", "C", rask_trc_msg("other"));
    });
    // Joining first fixes the order of the two records and keeps both threads from appending to
    // the vector at once. A level shared between threads would now be 3 for the main line too.
    other.join();
    rask_trc_log("f", 1, "g", "C", rask_trc_msg("main"));
    ASSERT_EQ(mRecords.size(), 2u);
    EXPECT_EQ(mRecords[0].level, 3);
    EXPECT_EQ(mRecords[1].level, 2);
}

TEST_F(TraceLibraryTest, CountsEveryCallOfEachFunctionUntilReset) {
    trace_enabled(1);
    trace_enabled(2);
    rask_trc_log("f", 1, "g", "C", rask_trc_msg("m"));
    rask_sds_log("f", 1, "g", "C", rask_sds_fatal(1, 11504, "m"));
    // Both level questions count although the answer to each is no.
    const CallCounts counts = callCounts();
    EXPECT_EQ(counts.traceEnabled, 2);
    EXPECT_EQ(counts.traceMessage, 1);
    EXPECT_EQ(counts.traceLog, 1);
    EXPECT_EQ(counts.fatalRecord, 1);
    EXPECT_EQ(counts.fatalLog, 1);
    resetCallCounts();
    const CallCounts cleared = callCounts();
    EXPECT_EQ(cleared.traceEnabled + cleared.traceMessage + cleared.traceLog + cleared.fatalRecord +
                  cleared.fatalLog,
              0);
}

TEST_F(TraceLibraryTest, WhileDroppingTraceLinesOnlyFatalRecordsReachTheSinkAndLevelsStillAnswer) {
    setLevels("2");
    // Made while lines are still written, so it is a real message: logging it later shows that
    // rask_trc_log itself drops lines, and not merely that it skips a null message.
    const rask_value madeBefore = rask_trc_msg("made before dropping");
    setDroppingTraceLines(true);
    EXPECT_EQ(trace_enabled(2), 1);
    EXPECT_EQ(trace_enabled(3), 0);
    EXPECT_EQ(rask_trc_msg("EvErrorAdded [nErrors=%d]", 1), nullptr);
    rask_trc_log("f", 1, "g", "C", madeBefore);
    rask_trc_log("f", 2, "g", "C", rask_trc_msg("dropped"));
    rask_sds_log("f", 3, "g", "C", rask_sds_fatal(1, 11504, "mClient %s", "not set"));
    setDroppingTraceLines(false);
    rask_trc_log("f", 4, "g", "C", rask_trc_msg("written again"));

    ASSERT_EQ(mRecords.size(), 2u);
    EXPECT_TRUE(mRecords[0].fatal);
    EXPECT_EQ(mRecords[0].message, "mClient not set");
    EXPECT_EQ(mRecords[1].message, "written again");
    const CallCounts counts = callCounts();
    // Calls made while dropping are not counted. The two messages are the one made before and the
    // one written again; the single log call is the last.
    EXPECT_EQ(counts.traceMessage, 2);
    EXPECT_EQ(counts.traceLog, 1);
}

TEST(TraceRecordFormatTest, ALineHoldsTimeThreadLevelComponentLocationFunctionAndMessage) {
    Record record;
    record.level = 3;
    record.component = "DALT_MIREL2";
    record.file = "src/module.cpp";
    record.line = 12;
    record.function = "tarn::Module::init";
    record.message = "initModule";
    // The whole text must match, so anything extra before or after the line fails. The time and
    // thread are checked by shape only, as their values vary.
    const std::regex traceLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| \d+ \| 3 \| DALT_MIREL2 \| )"
                               R"(src/module\.cpp:12 \| tarn::Module::init \| initModule)");
    EXPECT_TRUE(std::regex_match(formatRecord(record), traceLine)) << formatRecord(record);

    record.fatal = true;
    // The word FATAL takes the place of the level, even though the record still holds level 3.
    EXPECT_NE(formatRecord(record).find(" | FATAL | DALT_MIREL2 | "), std::string::npos)
        << formatRecord(record);
}

} // namespace
} // namespace fen::rask
