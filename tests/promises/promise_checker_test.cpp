// The promise checker on small runs written as transcripts: each broken promise is reported with
// the step after which it broke, and a run that keeps them all passes.
#include <PromiseChecker.h>
#include <TranscriptSteps.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarn::promises {
namespace {

// A run as a transcript: "> command" opens a step, the lines below it are what followed.
std::optional<Breach> checkRun(const std::string& transcript) {
    std::istringstream in(transcript);
    std::vector<RunStep> steps;
    std::string command;
    std::vector<std::string> lines;
    bool open = false;
    const auto close = [&] {
        if (open) {
            steps.push_back(stepFromLines(command, lines));
        }
        lines.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) == 0) {
            close();
            command = line.substr(2);
            open = true;
        } else if (!line.empty()) {
            lines.push_back(line);
        }
    }
    close();
    PromiseChecker checker;
    for (const RunStep& step : steps) {
        if (auto breach = checker.check(step)) {
            return breach;
        }
    }
    return std::nullopt;
}

const std::string prelude = R"(
> init
< host confirmInitModule
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
= primary errorsChanged
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
> client
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)";
constexpr std::size_t preludeSteps = 5;

const std::string firstError = R"(
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
< client prepareForOff
)";

const std::string errorPresent = firstError + R"(
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)";

const std::string errorEnds = R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
)";

TEST(PromiseChecker, KeptPromisesGiveNoBreach) {
    EXPECT_EQ(checkRun(prelude + errorPresent + R"(
> softswitch
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
< secondary removeErrors type=2 code=-
< secondary removeErrors type=3 code=-
> raise 42
< primary addError type=2 mri=/controller code=42
= primary errorsChanged 2:42:/controller
> controller device 1 2
< client notifyDeviceState 1 2
)" + errorEnds + R"(
> softswitch
< client softswitchUnconsumed
> stop
< host confirmStopModule
)"),
              std::nullopt);
}

// The module drops the prepareForOff of an error that came before the client: the client is
// held to nothing until it hears of an error, and then to everything.
TEST(PromiseChecker, ClientThatRegisteredDuringAnErrorIsHeldToThePromisesOnceToldOfIt) {
    const std::string lateClient = R"(
> init
< host confirmInitModule
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
= primary errorsChanged 2:1
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
< controller requestSystemState SystemStateService
> client
> softswitch
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)";
    EXPECT_EQ(checkRun(lateClient), std::nullopt);

    const auto breach = checkRun(lateClient + "> softswitch\n");
    ASSERT_TRUE(breach.has_value());
    EXPECT_EQ(breach->promise, Promise::Softswitch);
}

struct BrokenRun {
    std::string name;
    std::string steps; // after the prelude
    Promise promise;
    std::string command; // of the step after which it broke
};

void PrintTo(const BrokenRun& run, std::ostream* out) {
    *out << run.name;
}

class BrokenPromise : public ::testing::TestWithParam<BrokenRun> {};

TEST_P(BrokenPromise, IsReportedAfterTheStepThatBrokeIt) {
    const BrokenRun& run = GetParam();
    const auto breach = checkRun(prelude + run.steps);
    ASSERT_TRUE(breach.has_value());
    EXPECT_EQ(breach->promise, run.promise) << describe(*breach);
    EXPECT_EQ(breach->command, run.command) << describe(*breach);
    EXPECT_GE(breach->step, preludeSteps);
}

// clang-format off
const std::vector<BrokenRun> brokenRuns{
    // The error that flapped while the client prepared, as the module once told it.
    {"ErrorReportedGoneWhileASetHoldsOne", firstError + R"(
> errors primary
= primary errorsChanged
> errors secondary 2:2
= secondary errorsChanged 2:2
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
)", Promise::TruthAtRest, "prepared"},
    {"ErrorNeverTold", R"(
> errors secondary 2:2
= secondary errorsChanged 2:2
)", Promise::TruthAtRest, "errors secondary 2:2"},
    {"StandbyRequestPassedDuringAnError", errorPresent + R"(
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)", Promise::FilterDuringError, "request SystemStateStandby"},
    {"StandbyNotifiedWhilePreparing", firstError + R"(
> controller state SystemStateStandby
< client notifySystemState SystemStateStandby
)", Promise::FilterDuringError, "controller state SystemStateStandby"},
    {"RequestBeforeTheEngineReboot", errorPresent + R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestSystemState SystemStateStandby
< controller requestEngineReboot
)", Promise::LeavingError, "errors primary"},
    {"AnotherStateRequestedAfterTheError", errorPresent + R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateService
)", Promise::LeavingError, "errors primary"},
    {"NoRequestAfterTheError", errorPresent + R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
)", Promise::LeavingError, "errors primary"},
    {"ErrorPresentTrueTwice", errorPresent + R"(
> prepared
< client setErrorPresent true
)", Promise::LeavingError, "prepared"},
    {"RequestNotPassedOn", R"(
> request SystemStateReboot
)", Promise::RequestsHonoured, "request SystemStateReboot"},
    {"ServiceLeftRequestedWithoutAnError", R"(
> controller state SystemStateStandby
< client notifySystemState SystemStateStandby
< controller requestSystemState SystemStateService
)", Promise::RequestsHonoured, "controller state SystemStateStandby"},
    {"PressWithoutAnErrorNotHandedBack", R"(
> softswitch
)", Promise::Softswitch, "softswitch"},
    {"PressDuringAnErrorClearsOneSetOnly", errorPresent + R"(
> softswitch
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
)", Promise::Softswitch, "softswitch"},
    {"PressHandedBackAndClearing", R"(
> softswitch
< client softswitchUnconsumed
< primary removeErrors type=2 code=-
)", Promise::Softswitch, "softswitch"},
    {"ControllerErrorRaisedTwice", R"(
> raise 42
< primary addError type=2 mri=/controller code=42
< primary addError type=2 mri=/controller code=42
)", Promise::ExactlyOnce, "raise 42"},
    {"ControllerErrorNotCleared", R"(
> clear 42
)", Promise::ExactlyOnce, "clear 42"},
    {"DeviceStateNotPassedOn", R"(
> controller device 1 2
)", Promise::ExactlyOnce, "controller device 1 2"},
    {"StopConfirmedTwice", R"(
> stop
< host confirmStopModule
< host confirmStopModule
)", Promise::ExactlyOnce, "stop"},
    {"SecondInitConfirmed", R"(
> init
< host confirmInitModule
)", Promise::ExactlyOnce, "init"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, BrokenPromise, ::testing::ValuesIn(brokenRuns),
                         [](const ::testing::TestParamInfo<BrokenRun>& runInfo) {
                             return runInfo.param.name;
                         });

TEST(PromiseChecker, DescribesTheBreachByPromiseAndStep) {
    const auto breach = checkRun(prelude + "> softswitch\n");
    ASSERT_TRUE(breach.has_value());
    EXPECT_EQ(describe(*breach),
              "promise 5 (soft switch) broken after step 6, softswitch: a press without an "
              "error gave 0 softswitchUnconsumed");
}

} // namespace
} // namespace tarn::promises
