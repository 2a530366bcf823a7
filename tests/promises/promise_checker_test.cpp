// The promise checker on small runs written as transcripts: each broken promise is reported with
// the step after which it broke, and a run that keeps them all passes.
#include "checked_run.h"

#include <filter_during_error.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarn::promises {

namespace {

// A state that waits for the error's end, as the runs write it, whichever states pass during one.
const std::string waiting = testcases::waiting().text;

// One run through the kept side of the promises. A press during the error clears types 2 and 3 in
// both sets, which makes four calls, while the press after the error goes back to the client. Code
// 42 is raised once, and the set's own report of it does not count as a second raising.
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

// The primary set already holds an error when the module subscribes, before any client exists. The
// service request goes out, but no prepareForOff follows it, and the client that registers at the
// end is told nothing.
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
> request )" + waiting +
                       R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState )" +
                       waiting + R"(
< client notifySystemState SystemStateSleep
)"),
              std::nullopt);
}

// A client that leaves during an error, and reports named by subscriber after a reconnect, are
// read as what they are.
TEST(PromiseChecker, ClientLeavingDuringAnErrorAndNumberedReportsGiveNoBreach) {
    // Two ways to lose the client: it is taken away, or the module is disconnected. Both have to
    // lead to the same ending.
    const std::string leaving[] = {"> client none\n", "> disconnect\n< host confirmDisconnectModule\n"};
    for (const std::string& leave : leaving) {
        std::string run = prelude + errorPresent;
        run += leave;
        // With no client left, neither setErrorPresent nor notifySystemState may be expected, but
        // the controller is still owed the reboot and the standby request.
        run += R"(
> errors primary
= primary errorsChanged
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
)";
        EXPECT_EQ(checkRun(run), std::nullopt) << leave;
    }
    // The error stays in the secondary set across the disconnect. After the second connect,
    // reports carry a subscriber number, and the emptied set is reported to subscribers 1 and 2
    // alike. Both reports speak of the same set, so the error ends once, with a single reboot and
    // a single request.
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

// Calls into the module from inside its own calls are read where they were made: a client that
// answers prepareForOff from the callback, a controller that notifies from inside
// requestSystemState, outside an error, while the client prepares and as the error ends.
TEST(PromiseChecker, CallsFromInsideTheModulesCallsGiveNoBreach) {
    EXPECT_EQ(checkRun(prelude + R"(
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
>> controller state SystemStateStandby
< client notifySystemState SystemStateStandby
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
>> controller state SystemStateShutdown
< client prepareForOff
>> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
< client notifySystemState SystemStateShutdown
> request SystemStateShutdown
< controller requestSystemState SystemStateShutdown
>> controller state SystemStateShutdown
< client notifySystemState SystemStateShutdown
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateShutdown
>> controller state SystemStateStandby
< client notifySystemState SystemStateShutdown
< client notifySystemState SystemStateStandby
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
> errors secondary 2:2
= secondary errorsChanged 2:2
< controller requestSystemState SystemStateService
< client prepareForOff
>> softswitch
>> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)"),
              std::nullopt);
}

// The module answers a prepareForOff whose client goes, and the error goes on and ends as any.
TEST(PromiseChecker, ErrorWhoseAskedClientLeftEndsWithoutBreach) {
    EXPECT_EQ(checkRun(prelude + firstError + R"(
> request SystemStateShutdown
> client none
< controller requestSystemState SystemStateShutdown
> client
> softswitch
< primary removeErrors type=2 code=-
< primary removeErrors type=3 code=-
< secondary removeErrors type=2 code=-
< secondary removeErrors type=3 code=-
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateShutdown
< client notifySystemState SystemStateSleep
)"),
              std::nullopt);
}

// A line that reads as a call or a report but is none the checker knows is refused, so that a
// new call of the module cannot pass unjudged.
TEST(PromiseChecker, RefusesACallItCannotRead) {
    // An unknown client call, an unknown controller call, an unknown error set, and a known call
    // with an argument that is neither true nor false.
    for (const std::string line : {"< client hello", "< controller requestSomething",
                                   "= tertiary errorsChanged", "< client setErrorPresent maybe"}) {
        // The press is handed back as it should be, so the step keeps its promises and only the
        // added line can cause the breach.
        std::string run = prelude + "> softswitch\n< client softswitchUnconsumed\n";
        run += line;
        const auto breach = checkRun(run);
        ASSERT_TRUE(breach.has_value()) << line;
        // A line that cannot be read breaks no particular promise, so the breach carries none;
        // this is how it differs from the breaches of the runs below.
        EXPECT_FALSE(breach->promise.has_value()) << line;
        EXPECT_EQ(describe(*breach), "step 6, softswitch: cannot read '" + line + "'");
    }
}

// One run that breaks a promise, with the promise and the command that the checker has to name.
struct BrokenRun {
    std::string name;
    std::string steps; // after the prelude
    Promise promise;
    // This may be later than the step that caused it. A press while the client prepares rightly
    // gives no line, so if its clearings appear after "prepared", the breach is reported at
    // "prepared" and not at "softswitch".
    std::string command; // of the step after which it broke
};

// GoogleTest finds this through the namespace of the type, so it has to stay beside it. Without it
// a failure would show the bytes of the struct instead of the name.
void PrintTo(const BrokenRun& run, std::ostream* out) {
    *out << run.name;
}

// Carries the run as its parameter; each entry of the list becomes a test of its own. In the first
// entry the primary set is empty but the secondary one still holds 2:2 when the client is told
// that the error is gone, which breaks the truth at rest.
class BrokenPromise : public ::testing::TestWithParam<BrokenRun> {};

TEST_P(BrokenPromise, IsReportedAfterTheStepThatBrokeIt) {
    const BrokenRun& run = GetParam();
    const auto breach = checkRun(prelude + run.steps);
    // The breach is dereferenced below, so the test must stop here if there is none.
    ASSERT_TRUE(breach.has_value());
    // The promise is optional: a breach for an unreadable line has none and fails this comparison,
    // so a misspelt line in a run cannot pass for the expected breach.
    EXPECT_EQ(breach->promise, run.promise) << describe(*breach);
    EXPECT_EQ(breach->command, run.command) << describe(*breach);
    // The command alone would not tell a second init or register from the one in the prelude, so
    // the step is checked as well.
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
    {"ErrorNeverTold", firstError + R"(
> prepared
)", Promise::TruthAtRest, "prepared"},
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
    // A replay after the error that leaves another request standing than the client's last.
    {"StaleRequestLeftAfterTheError", firstError + R"(
> request )" + waiting + R"(
> errors primary
= primary errorsChanged
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState )" + waiting + R"(
< client notifySystemState SystemStateSleep
< controller requestSystemState SystemStateSleep
)", Promise::RequestsHonoured, "prepared"},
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
    {"WaitingRequestPassedDuringAnErrorWithoutAClient", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> request )" + waiting + R"(
< controller requestSystemState )" + waiting + R"(
)", Promise::FilterDuringError, "request " + waiting},
    {"WaitingRequestPassedAfterARebootRequestAndAnErrorNobodyHeardOf", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
> client none
> errors primary 2:1
= primary errorsChanged 2:1
> request )" + waiting + R"(
< controller requestSystemState )" + waiting + R"(
)", Promise::FilterDuringError, "request " + waiting},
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
    // Outside an error each request reaches the controller and each notification the client
    // once, with its value, in order; a request without a client too.
    {"RequestNotPassedOn", R"(
> request SystemStateReboot
)", Promise::RelayedOneForOne, "request SystemStateReboot"},
    {"RequestNotPassedOnWithoutAClient", R"(
> client none
> request SystemStateReboot
)", Promise::RelayedOneForOne, "request SystemStateReboot"},
    {"RequestRelayedWithAnotherValue", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateSleep
)", Promise::RelayedOneForOne, "request SystemStateReboot"},
    {"RequestRelayedTwice", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
< controller requestSystemState SystemStateReboot
)", Promise::RelayedOneForOne, "request SystemStateReboot"},
    {"ServiceRequestedWithoutAnError", R"(
> controller state SystemStateStandby
< client notifySystemState SystemStateStandby
< controller requestSystemState SystemStateService
)", Promise::RelayedOneForOne, "controller state SystemStateStandby"},
    {"NotificationNotPassedOn", R"(
> controller state SystemStateStandby
)", Promise::RelayedOneForOne, "controller state SystemStateStandby"},
    {"NotificationPassedOnWithAnotherValue", R"(
> controller state SystemStateStandby
< client notifySystemState SystemStateSleep
)", Promise::RelayedOneForOne, "controller state SystemStateStandby"},
    {"RequestsRelayedOutOfOrder", R"(
> request SystemStateStandby
>> request SystemStateReboot
< controller requestSystemState SystemStateReboot
< controller requestSystemState SystemStateStandby
)", Promise::RelayedOneForOne, "request SystemStateStandby"},
    // During an error reboot and shutdown pass both ways, at once once the error is told, and
    // when the answer comes if they were held while the client prepared.
    {"RebootRequestHeldDuringAnError", errorPresent + R"(
> request SystemStateReboot
)", Promise::FilterDuringError, "request SystemStateReboot"},
    {"ShutdownNotificationHeldDuringAnError", errorPresent + R"(
> controller state SystemStateShutdown
)", Promise::FilterDuringError, "controller state SystemStateShutdown"},
    {"RebootRequestDroppedWhilePreparing", firstError + R"(
> request SystemStateReboot
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)", Promise::FilterDuringError, "prepared"},
    {"ShutdownNotificationDroppedWhilePreparing", firstError + R"(
> controller state SystemStateShutdown
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)", Promise::FilterDuringError, "prepared"},
    {"RebootPassedWhilePreparing", firstError + R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
)", Promise::FilterDuringError, "request SystemStateReboot"},
    // The only SystemStateService of an error is the module's own, before its one prepareForOff.
    {"ClientsServiceRequestPassedDuringAnError", errorPresent + R"(
> request SystemStateService
< controller requestSystemState SystemStateService
)", Promise::FilterDuringError, "request SystemStateService"},
    {"ClientsServiceRequestPassedDuringAnErrorWithoutAClient", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> request SystemStateService
< controller requestSystemState SystemStateService
)", Promise::FilterDuringError, "request SystemStateService"},
    {"PrepareForOffTwice", R"(
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
< client prepareForOff
< client prepareForOff
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"PrepareForOffBeforeTheServiceRequest", R"(
> errors primary 2:1
= primary errorsChanged 2:1
< client prepareForOff
< controller requestSystemState SystemStateService
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"ErrorWithoutTheServiceRequest", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"ErrorWithoutItsPrepareForOff", R"(
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"PrepareForOffAfterTheErrorWasTold", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> client
< client prepareForOff
)", Promise::FilterDuringError, "client"},
    // After a reboot or shutdown request an error sends neither and begins with setErrorPresent(true).
    {"ServiceAskedAfterAShutdownRequest", R"(
> request SystemStateShutdown
< controller requestSystemState SystemStateShutdown
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
< client prepareForOff
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"ServiceAskedAfterARebootRequestWithoutAClient", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"ErrorAfterARebootRequestNotToldFirst", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
> errors primary 2:1
= primary errorsChanged 2:1
< client notifySystemState SystemStateSleep
< client setErrorPresent true
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"ErrorAfterARebootRequestNeverTold", R"(
> request SystemStateReboot
< controller requestSystemState SystemStateReboot
> errors primary 2:1
= primary errorsChanged 2:1
)", Promise::FilterDuringError, "errors primary 2:1"},
    // A client that goes while it prepares for off can answer no more: a chart that still waits
    // holds the error's end, the requests that should pass and the press.
    {"WaitForAClientThatWasReplaced", firstError + R"(
> client
> request SystemStateShutdown
)", Promise::NoWaitWithoutQuestion, "request SystemStateShutdown"},
    {"WaitForAClientThatWasDisconnected", firstError + R"(
> disconnect
< host confirmDisconnectModule
> errors primary
= primary errorsChanged
)", Promise::NoWaitWithoutQuestion, "errors primary"},
    {"WaitForAClientThatLeftHoldsAPress", firstError + R"(
> client none
> client
> softswitch
)", Promise::NoWaitWithoutQuestion, "softswitch"},
    // What the chart held when the asked client went is given back as at any answer.
    {"HeldRebootNotPassedWhenTheAskedClientLeft", firstError + R"(
> request SystemStateReboot
> client none
)", Promise::FilterDuringError, "client none"},
    {"HeldRemovalLostWhenTheAskedClientLeft", firstError + R"(
> errors primary
= primary errorsChanged
> client none
)", Promise::LeavingError, "client none"},
    // Device states and controller errors are judged after a disconnect and without a client too.
    {"DeviceStateDroppedAfterADisconnect", R"(
> disconnect
< host confirmDisconnectModule
> client
> controller device 1 2
)", Promise::ExactlyOnce, "controller device 1 2"},
    {"DeviceStateToNoClient", R"(
> client none
> controller device 1 2
< client notifyDeviceState 1 2
)", Promise::ExactlyOnce, "controller device 1 2"},
    {"ControllerErrorWrittenAfterADisconnect", R"(
> disconnect
< host confirmDisconnectModule
> controller raise 7
< primary addError type=2 mri=/controller code=7
)", Promise::ExactlyOnce, "controller raise 7"},
    {"ControllerErrorNotRaisedWithoutAClient", R"(
> client none
> controller raise 7
)", Promise::ExactlyOnce, "controller raise 7"},
    // A client that registered during an error is held to the truth from its first setErrorPresent.
    {"LateClientToldNothingOfTheNextError", R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> client
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
> errors secondary 2:2
= secondary errorsChanged 2:2
< controller requestSystemState SystemStateService
< client prepareForOff
> prepared
)", Promise::TruthAtRest, "prepared"},
    // A client that answers from inside prepareForOff, with the controller notifying from inside
    // the request for SystemStateService: the shutdown held meanwhile is dropped at the answer.
    {"NestedShutdownDroppedAtANestedAnswer", R"(
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
>> controller state SystemStateShutdown
< client prepareForOff
>> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)", Promise::FilterDuringError, "errors primary 2:1"},
    {"StopDuringAnErrorWithoutTheEngineReboot", errorPresent + R"(
> stop
< host confirmStopModule
< client setErrorPresent false
< controller requestSystemState SystemStateStandby
)", Promise::LeavingError, "stop"},
    // The module that kept waiting for the answer of a client that had gone: the error never
    // ends.
    {"WaitingForAClientThatWent", firstError + R"(
> client none
> errors primary
= primary errorsChanged
)", Promise::NoWaitWithoutQuestion, "errors primary"},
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
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, which limits what a run may be called.
                             return runInfo.param.name;
                         });

class FilterDuringAnError : public ::testing::TestWithParam<testcases::FilterCase> {};

// During an error a state that passes reaches the other side in its own step, and one that waits
// does not; held while the client prepares, each is judged so at the answer. Passing one that
// waits, or holding one that passes, breaks the filter.
TEST_P(FilterDuringAnError, PassesAtOnceOrWaitsForTheErrorsEnd) {
    const testcases::FilterCase& filtered = GetParam();
    const std::string state = filtered.text;
    const std::string request = "> request " + state + "\n";
    const std::string relayed = "< controller requestSystemState " + state + "\n";
    const std::string notification = "> controller state " + state + "\n";
    const std::string told = "< client notifySystemState " + state + "\n";
    const std::string answer =
        "> prepared\n< client setErrorPresent true\n< client notifySystemState SystemStateSleep\n";
    const auto joined = [](std::initializer_list<std::string> parts) {
        std::string text;
        for (const std::string& part : parts) {
            text += part;
        }
        return text;
    };
    struct Run {
        std::string steps;
        bool breaks;
        std::string command; // of the step that breaks it
    };
    for (const Run& run : {
             Run{joined({errorPresent, request, relayed}), !filtered.passes, "request " + state},
             Run{joined({errorPresent, request}), filtered.passes, "request " + state},
             Run{joined({errorPresent, notification, told}), !filtered.passes, "controller state " + state},
             Run{joined({errorPresent, notification}), filtered.passes, "controller state " + state},
             Run{joined({firstError, request, notification, answer, relayed, told}), !filtered.passes,
                 "prepared"},
             Run{joined({firstError, request, notification, answer}), filtered.passes, "prepared"},
         }) {
        SCOPED_TRACE(run.steps);
        const auto breach = checkRun(prelude + run.steps);
        if (!run.breaks) {
            EXPECT_EQ(breach, std::nullopt);
            continue;
        }
        ASSERT_TRUE(breach.has_value());
        EXPECT_EQ(breach->promise, Promise::FilterDuringError) << describe(*breach);
        EXPECT_EQ(breach->command, run.command) << describe(*breach);
    }
}

INSTANTIATE_TEST_SUITE_P(States, FilterDuringAnError, ::testing::ValuesIn(testcases::filterDuringError),
                         [](const ::testing::TestParamInfo<testcases::FilterCase>& stateInfo) {
                             return testcases::caseName(stateInfo.param);
                         });

// The press is followed by no line, so both counts in the text are 0: it was neither handed back
// nor used to clear errors. The whole text is compared, so a change of wording in describe has to
// be made here too.
TEST(PromiseChecker, DescribesTheBreachByPromiseAndStep) {
    const auto breach = checkRun(prelude + "> softswitch\n");
    ASSERT_TRUE(breach.has_value());
    EXPECT_EQ(describe(*breach),
              "promise 5 (soft switch) broken after step 6, softswitch: a press without an "
              "error gave 0 softswitchUnconsumed and 0 clearings");
}

} // namespace
} // namespace tarn::promises
