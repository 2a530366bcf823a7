// --promises over a log: the promises its levels let the checker judge, a log that keeps them
// and one that breaks leaving an error.
#include "trace_log_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::tracelog::logs {
namespace {

using ::testing::HasSubstr;

AnalysisSettings withPromises() {
    AnalysisSettings settings;
    settings.promises = true;
    return settings;
}

std::string intoError() {
    return registered("10:00:00.000") +
           event("10:00:01.000", "EvRequestSystemState", noError, noError,
                 "EvRequestSystemState [state=SystemStateStandby]") +
           record("10:00:01.000", 2, "ErrorHandler::requestSystemState [state=SystemStateStandby]") +
           event("10:00:02.000", "EvErrorAdded", noError, preparing, "EvErrorAdded [nErrors=1]") +
           record("10:00:02.000", 2, "ErrorHandler::requestSystemState [state=SystemStateService]") +
           event("10:00:03.000", "EvPreparedForOff", preparing, present);
}

const std::string lastErrorGone =
    event("10:00:04.000", "EvErrorRemoved", present, noError, "EvErrorRemoved [nErrors=0]");

TEST(PromisesTest, AnErrorRoundThatKeepsThem) {
    const ReadLog log(
        {intoError() + lastErrorGone + record("10:00:04.000", 2, "ErrorHandler::requestEngineReboot") +
         record("10:00:04.000", 2, "ErrorHandler::requestSystemState [state=SystemStateStandby]")},
        withPromises());
    EXPECT_FALSE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("promises: the log lets the checker judge 2 (filter during an error, "
                          "the controller's side), 3 (leaving an error), 4 (requests honoured, "
                          "against the module's own count) and 7"));
    EXPECT_THAT(log.summary.str(), HasSubstr("  each of them holds\n"));
}

TEST(PromisesTest, NamesTheLineWhereLeavingAnErrorBroke) {
    const ReadLog log(
        {intoError() + lastErrorGone + record("10:00:04.000", 2, "ErrorHandler::requestEngineReboot") +
         record("10:00:04.000", 2, "ErrorHandler::requestSystemState [state=SystemStateService]")},
        withPromises());
    EXPECT_TRUE(log.broken);
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr("  promise 3 (leaving an error) broken at line 14, EvErrorRemoved: "
                  "requestSystemState(SystemStateService) after the error instead of the client's last "
                  "request SystemStateStandby\n"));
}

TEST(PromisesTest, ARequestPassedOnDuringAnErrorBreaksTheFilter) {
    const ReadLog log(
        {intoError() +
         event("10:00:05.000", "EvRequestSystemState", present, present,
               "EvRequestSystemState [state=SystemStateStandby]") +
         record("10:00:05.000", 2, "ErrorHandler::requestSystemState [state=SystemStateStandby]")},
        withPromises());
    EXPECT_THAT(log.summary.str(), HasSubstr("promise 2 (filter during an error) broken at line"));
}

TEST(PromisesTest, StopsJudgingWhereTheLogMissesSteps) {
    // Lines lost after the error was present: the last error went, with its engine reboot and
    // requests, where the log does not show it; the next event finds the chart back at rest.
    const ReadLog log({intoError() + event("10:00:09.000", "EvStop", noError, "Stopped")}, withPromises());
    EXPECT_FALSE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("  the log misses steps 1 time, first before line 14: the chart is in "
                          "NoErrorPresent where the log left it in ErrorPresent\n"));
    EXPECT_THAT(log.summary.str(), HasSubstr("  judged up to line 14, where the log misses steps\n"));
}

TEST(PromisesTest, ALogWithoutLevelTwoLetsNoneBeJudged) {
    const ReadLog log({registered("10:00:00.000") +
                       machine("10:00:01.000", 3,
                               "Processing event [EvErrorAdded] current state [ 1: {" + noError + "} ]")},
                      withPromises());
    EXPECT_FALSE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("promises: none can be judged: the handler's requests and the chart's "
                          "states are written at level 2, which the log does not hold\n"));
}

TEST(PromisesTest, ALogThatStartsAfterRegisteringIsJudgedAsRegistered) {
    const ReadLog log({event("10:00:01.000", "EvRequestSystemState", noError, noError,
                             "EvRequestSystemState [state=SystemStateStandby]")},
                      withPromises());
    EXPECT_TRUE(log.broken);
    EXPECT_THAT(log.summary.str(), HasSubstr("  the log starts after the module registered\n"));
    EXPECT_THAT(log.summary.str(), HasSubstr("promise 7 (relayed one for one) broken at line 1"));
}

} // namespace
} // namespace tarn::tracelog::logs
