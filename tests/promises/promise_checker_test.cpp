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
            steps.push_back(sim::stepFromLines(command, lines));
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

const std::string registeredWithAStandingError = R"(
> init
< host confirmInitModule
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
> client
)";

// Without a client the module answers its own prepareForOff: the client that registers then has
// heard of no error, and is held to the truth once it hears setErrorPresent; the soft switch and
// the controller are held to the error all along.
TEST(PromiseChecker, ClientThatRegisteredDuringAnErrorIsExemptOnlyFromTheTruthUntilTold) {
    EXPECT_EQ(checkRun(registeredWithAStandingError + R"(
> softswitch
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
< secondary removeErrors type=2 code=-
< secondary removeErrors type=3 code=-
> request SystemStateStandby
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
)"),
              std::nullopt);
}

// A client that leaves during an error, and reports named by subscriber after a reconnect, are
// read as what they are.
TEST(PromiseChecker, ClientLeavingDuringAnErrorAndNumberedReportsGiveNoBreach) {
    const std::string leaving[] = {"> client none\n", "> disconnect\n< host confirmDisconnectModule\n"};
    for (const std::string& leave : leaving) {
        std::string run = prelude + errorPresent;
        run += leave;
        run += R"(
> errors primary
= primary errorsChanged
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
)";
        EXPECT_EQ(checkRun(run), std::nullopt) << leave;
    }
    std::string reconnect = prelude;
    reconnect += R"(
> errors secondary 2:2
= secondary errorsChanged 2:2
< controller requestSystemState SystemStateService
< client prepareForOff
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
> disconnect
< host confirmDisconnectModule
> connect
< welt openErrorSet DaltErrorHandler
< primary subscribe DaltErrorHandler
= primary[2] errorsChanged
< welt openSecondaryErrorSet DaltErrorHandler
< secondary subscribe DaltErrorHandler
= secondary[2] errorsChanged 2:2
< controller setClient
< host confirmConnectModule
> client
> errors secondary
= secondary[1] errorsChanged
= secondary[2] errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
)";
    EXPECT_EQ(checkRun(reconnect), std::nullopt);
}

// A line that reads as a call or a report but is none the checker knows is refused, so that a
// new call of the module cannot pass unjudged.
TEST(PromiseChecker, RefusesACallItCannotRead) {
    for (const std::string line : {"< client hello", "< controller requestSomething",
                                   "= tertiary errorsChanged", "< client setErrorPresent maybe"}) {
        std::string run = prelude + "> softswitch\n< client softswitchUnconsumed\n";
        run += line;
        const auto breach = checkRun(run);
        ASSERT_TRUE(breach.has_value()) << line;
        EXPECT_FALSE(breach->promise.has_value()) << line;
        EXPECT_EQ(describe(*breach), "step 6, softswitch: cannot read '" + line + "'");
    }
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
    {"SecondRegisterConfirmed", R"(
> register
< connector setErrorHandler
< host confirmRegisterModule
)", Promise::ExactlyOnce, "register"},
    // While the client prepares for off a press is dropped: neither handed back nor held.
    {"PressHandedBackWhilePreparing", firstError + R"(
> softswitch
< client softswitchUnconsumed
)", Promise::Softswitch, "softswitch"},
    {"PressHeldUntilPrepared", firstError + R"(
> softswitch
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
< secondary removeErrors type=2 code=-
< secondary removeErrors type=3 code=-
)", Promise::Softswitch, "prepared"},
    {"PressDuringAnErrorClearsATypeTwice", errorPresent + R"(
> softswitch
< primary removeErrors type=2 code=-
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
< secondary removeErrors type=2 code=-
< secondary removeErrors type=3 code=-
)", Promise::Softswitch, "softswitch"},
    // The error is the module's, whether or not a client hears of it.
    {"StandbyRequestPassedDuringAnErrorWithoutAClient", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)", Promise::FilterDuringError, "request SystemStateStandby"},
    {"StandbyPassedAfterARebootRequestAndAnErrorNobodyHeardOf", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
> client none
> errors primary 2:1
= primary errorsChanged 2:1
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)", Promise::FilterDuringError, "request SystemStateStandby"},
    // A prepareForOff nobody received waits for nothing: a module that still waits drops the
    // press that it owes the error.
    {"ChartWaitingForAnAnswerNobodyCanGive", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> client
> softswitch
)", Promise::Softswitch, "softswitch"},
    {"StopDuringAnErrorWithoutTheEngineReboot", errorPresent + R"(
> stop
< host confirmStopModule
< client setErrorPresent false
< controller requestSystemState SystemStateStandby
)", Promise::LeavingError, "stop"},
    // The module that kept waiting for the answer of a client that had gone: the error never
    // ends, and a press after it is not answered.
    {"WaitingForAClientThatWent", firstError + R"(
> client none
> errors primary
= primary errorsChanged
> client
> softswitch
)", Promise::Softswitch, "softswitch"},
    {"ErrorEndsWithoutAnErrorAfterTheClientLeft", R"(
> client none
> errors primary
= primary errorsChanged
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
)", Promise::LeavingError, "errors primary"},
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
              "error gave 0 softswitchUnconsumed and 0 clearings");
}

} // namespace
} // namespace tarn::promises
