// The observers turn what the stand-ins report into output lines; an assertion report is
// recorded before the run is ended.
#include <StandInObservers.h>

#include <fen_rask.h>
#include <tarn/lang/Assertion.h>

#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

struct RunEnded {};

TEST(StandInObserversTest, AssertionIsRecordedThenEndsTheRun) {
    Recorder recorder(nullptr);
    bool ended = false;
    const StandInObservers observers(recorder, false, [&ended] {
        ended = true;
        throw RunEnded{};
    });

    EXPECT_THROW(
        lang::Assertion::fatal("DALT_MIREL2", "conv.h", "convert", 12, "Conversion from 13 not found"),
        RunEnded);

    EXPECT_TRUE(ended);
    EXPECT_EQ(recorder.blocks().back().actual,
              std::vector<std::string>{"! assertion Conversion from 13 not found"});
}

TEST(StandInObserversTest, FatalRecordsAreWrittenWhateverTheLevels) {
    Recorder recorder(nullptr);
    const StandInObservers observers(recorder, false, [] {});

    rask_sds_log("errorhandler.cpp", 3, "f", "DALT_MIREL2", rask_sds_fatal(1, 11504, "mClient not set"));

    EXPECT_EQ(recorder.blocks().back().actual, std::vector<std::string>{"! fatal mClient not set"});
}

} // namespace
} // namespace tarn::sim
