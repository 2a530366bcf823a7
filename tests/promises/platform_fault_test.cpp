// The promises over a platform that answers with nothing: a step or request that meets an armed
// failure of what it needs is excused exactly that far, and nowhere else.
#include "checked_run.h"

#include <filter_during_error.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarn::promises {
namespace {

// A state that waits for the error's end, as the runs write it, whichever states pass during one.
const std::string waiting = testcases::waiting().text;

const std::string initialised = R"(
> init
< host confirmInitModule
)";

const std::string heldAtTheAnswer = firstError + R"(
> request SystemStateStandby
> request SystemStateShutdown
> fail controller
> errors primary
= primary errorsChanged
> fail controller
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
! fatal getControllerState returned null
< controller requestSystemState SystemStateShutdown
< client setErrorPresent false
< controller requestEngineReboot
)";

// The last error gone while the client prepares, then a reboot requested with both lookups armed
// to fail; the disconnect answers for the client.
const std::string rebootHeldWithTwoFailures = firstError + R"(
> errors primary
= primary errorsChanged
> fail connector
> fail controller
> request SystemStateReboot
> disconnect
< host confirmDisconnectModule
! fatal mClient not set
! fatal mClient not set
! fatal mClient not set
! fatal IConnector::getConnector returned null
! fatal getControllerState returned null
! fatal mClient not set
)";

// Two requests held while the client prepares, the connector armed to fail, the last error gone;
// the disconnect answers for the client, and nobody hears the error end.
const std::string twoHeldAndAnUnheardEnd = firstError + R"(
> fail connector
> request SystemStateStandby
> request SystemStateReboot
> errors primary
= primary errorsChanged
> disconnect
< host confirmDisconnectModule
! fatal mClient not set
! fatal mClient not set
! fatal IConnector::getConnector returned null
< controller requestSystemState SystemStateReboot
! fatal mClient not set
< controller requestEngineReboot
)";

// Both lookups armed to fail, then the requests held while the client prepares; the disconnect
// answers for the client, and the error goes on.
const std::string heldWithTwoFailures = firstError + R"(
> fail connector
> fail controller
)";

const std::string disconnectAnswersTheHeld = R"(
> disconnect
< host confirmDisconnectModule
! fatal mClient not set
! fatal mClient not set
)";

// A connect that found everything it asks for.
const std::string connectDone = R"(
> connect
< welt openErrorSet DaltErrorHandler
< welt openSecondaryErrorSet DaltErrorHandler
< primary subscribe DaltErrorHandler
= primary[2] errorsChanged 2:1
< secondary subscribe DaltErrorHandler
= secondary[2] errorsChanged
< controller setClient
< host confirmConnectModule
)";

struct FaultRun {
    std::string name;
    std::string steps;
    std::optional<Promise> promise; // none: every promise holds
    std::string command;            // of the step after which it broke
};

void PrintTo(const FaultRun& run, std::ostream* out) {
    *out << run.name;
}

class PlatformFault : public ::testing::TestWithParam<FaultRun> {};

TEST_P(PlatformFault, ExcusesOnlyWhatTheFailureTookAway) {
    const FaultRun& run = GetParam();
    const auto breach = checkRun(run.steps);
    if (!run.promise) {
        EXPECT_EQ(breach, std::nullopt);
        return;
    }
    ASSERT_TRUE(breach.has_value());
    EXPECT_EQ(breach->promise, run.promise) << describe(*breach);
    EXPECT_EQ(breach->command, run.command) << describe(*breach);
}

// clang-format off
const std::vector<FaultRun> faultRuns{
    // A stop during an error whose engine reboot and last request both meet a failure: the client's
    // last state comes after them, so the error has ended by then.
    {"StopWithRebootAndLastRequestDroppedEndsTheErrorFirst", initialised + R"(
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
< welt openErrorSet DaltErrorHandler
< welt openSecondaryErrorSet DaltErrorHandler
< primary subscribe DaltErrorHandler
= primary errorsChanged
< secondary subscribe DaltErrorHandler
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
> errors primary 2:1:/engine/fuser
= primary errorsChanged 2:1:/engine/fuser
< controller requestSystemState SystemStateService
! fatal mClient not set
! fatal mClient not set
! fatal mClient not set
> client
> fail connector
> fail controller
> controller state )" + waiting + R"(
> stop
< host confirmStopModule
< client setErrorPresent false
! fatal IConnector::getConnector returned null
! fatal getControllerState returned null
< client notifySystemState )" + waiting + R"(
)", std::nullopt, ""},
    {"RegisterLeftUndoneThenRun", initialised + R"(
> fail connector
> register
> register
< connector setErrorHandler
< host confirmRegisterModule
)", std::nullopt, ""},
    // The first armed failure in the order of a connect's calls stops it; the other stays armed.
    {"ConnectStopsAtEachArmedFailureInTurn", initialised + R"(
> register
< connector setErrorHandler
< host confirmRegisterModule
> fail connector
> fail welt
> connect
> connect
< welt openErrorSet DaltErrorHandler
< welt openSecondaryErrorSet DaltErrorHandler
> connect
< welt openErrorSet DaltErrorHandler
< welt openSecondaryErrorSet DaltErrorHandler
< primary subscribe DaltErrorHandler
= primary errorsChanged
< secondary subscribe DaltErrorHandler
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
)", std::nullopt, ""},
    // A step out of order calls nothing on the platform: the failure waits for the next call.
    {"RefusedStepLeavesTheFailureArmed", prelude + R"(
> fail controller
> connect
> request SystemStateSleep
)", std::nullopt, ""},
    {"RelayDroppedAndTheRequestHonouredAsMade", prelude + R"(
> fail controller
> request SystemStateSleep
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)", std::nullopt, ""},
    {"ServiceRequestDroppedAtTheErrorsBegin", prelude + R"(
> fail connector
> errors primary 2:1
= primary errorsChanged 2:1
< client prepareForOff
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)" + errorEnds, std::nullopt, ""},
    {"EngineRebootDroppedWithoutAClient", prelude + R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> fail controller
> errors primary
= primary errorsChanged
< controller requestSystemState SystemStateStandby
)", std::nullopt, ""},
    {"EngineRebootDroppedAtAStopWithoutAClient", prelude + R"(
> client none
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
> fail controller
> stop
< host confirmStopModule
< controller requestSystemState SystemStateStandby
)", std::nullopt, ""},
    {"TwoFailuresDropBothRequestsAfterTheError", prelude + errorPresent + R"(
> fail connector
> fail controller
> errors primary
= primary errorsChanged
< client setErrorPresent false
< client notifySystemState SystemStateSleep
)", std::nullopt, ""},
    // Each held request is judged at the answer against the last one, so both ask for the shutdown;
    // the first meets the failure, and the error's end follows the second.
    {"OneOfTheHeldRequestsDroppedAtTheAnswer", prelude + heldAtTheAnswer + R"(
< controller requestSystemState SystemStateShutdown
< client notifySystemState SystemStateSleep
)", std::nullopt, ""},
    // Three requests owed to one state's two failures: the error's engine reboot, its last request
    // and the held reboot, whichever of the last two came first.
    {"HeldRebootAndTheErrorsEndMeetTwoFailures", prelude + rebootHeldWithTwoFailures + R"(
< controller requestSystemState SystemStateReboot
)", std::nullopt, ""},
    // Each of the two held requests asks for the reboot at the answer, and each meets a failure:
    // none is armed for the connect after.
    {"TwoHeldRequestsTakeBothFailures", prelude + heldWithTwoFailures + R"(
> request SystemStateStandby
> request SystemStateReboot
)" + disconnectAnswersTheHeld + connectDone, std::nullopt, ""},
    // The request that passed is the second held one, not the end of the error that no client
    // hears: its engine reboot comes after it.
    {"HeldRequestDroppedBeforeAnUnheardEnd", prelude + twoHeldAndAnUnheardEnd + R"(
< controller requestSystemState SystemStateReboot
! fatal mClient not set
)", std::nullopt, ""},

    {"StepUnconfirmedWithoutAFailure", initialised + R"(
> register
< connector setErrorHandler
)", Promise::ExactlyOnce, "register"},
    {"StepConfirmedThoughItMetAFailure", initialised + R"(
> fail connector
> register
< connector setErrorHandler
< host confirmRegisterModule
)", Promise::ExactlyOnce, "register"},
    {"UndoneConnectSubscribed", initialised + R"(
> register
< connector setErrorHandler
< host confirmRegisterModule
> fail controller
> connect
< welt openErrorSet DaltErrorHandler
< welt openSecondaryErrorSet DaltErrorHandler
< primary subscribe DaltErrorHandler
= primary errorsChanged
)", Promise::ExactlyOnce, "connect"},
    {"TwoRequestsDroppedAfterOneFailure", prelude + R"(
> fail connector
> request SystemStateSleep
> request SystemStateStandby
)", Promise::RelayedOneForOne, "request SystemStateStandby"},
    {"ErrorServiceFailureDropsNoRequest", prelude + R"(
> fail welt
> request SystemStateSleep
)", Promise::RelayedOneForOne, "request SystemStateSleep"},
    {"FailureTakenByTheStepThatMetIt", initialised + R"(
> fail connector
> register
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
= primary errorsChanged
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
> client
> request SystemStateSleep
)", Promise::RelayedOneForOne, "request SystemStateSleep"},
    // A request that reached the controller found both: nothing after it is excused.
    {"FailureTakenByTheRequestThatReachedTheController", prelude + R"(
> fail connector
> request SystemStateSleep
< controller requestSystemState SystemStateSleep
> request SystemStateStandby
)", Promise::RelayedOneForOne, "request SystemStateStandby"},
    // The failure is the engine reboot's, the first request of the error's end: the reboot
    // that passed shows it was not met, and the request after it is owed.
    {"LastRequestMissingAfterTheEngineRebootPassed", prelude + errorPresent + R"(
> fail controller
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< client notifySystemState SystemStateSleep
)", Promise::LeavingError, "errors primary"},
    {"EngineRebootAndLastRequestDroppedAfterOneFailure", prelude + errorPresent + R"(
> fail controller
> errors primary
= primary errorsChanged
< client setErrorPresent false
< client notifySystemState SystemStateSleep
)", Promise::LeavingError, "errors primary"},
    // A client hears an error's end before its engine reboot: without that, nothing was dropped,
    // and the error goes on.
    {"ErrorGoesOnThoughTheClientHeardNoEnd", prelude + errorPresent + R"(
> fail connector
> fail controller
> errors primary
= primary errorsChanged
)", Promise::LeavingError, "errors primary"},
    {"LastRequestMissingAfterTheAnswersDroppedRequest", prelude + heldAtTheAnswer + R"(
< client notifySystemState SystemStateSleep
)", Promise::LeavingError, "prepared"},
    // One held request takes one failure: the connect after meets the other.
    {"OneHeldRequestTakesOneFailure", prelude + heldWithTwoFailures + R"(
> request SystemStateReboot
)" + disconnectAnswersTheHeld + connectDone, Promise::ExactlyOnce, "connect"},
    {"ThreeRequestsOwedToTwoFailures", prelude + rebootHeldWithTwoFailures, Promise::FilterDuringError,
     "disconnect"},
    {"LastRequestMissingAfterAnUnheardEnd", prelude + twoHeldAndAnUnheardEnd, Promise::LeavingError,
     "disconnect"},
    {"ServiceRequestAndTheErrorsEndDroppedAfterOneFailure", prelude + R"(
> client none
> fail connector
> errors primary 2:1
= primary errorsChanged 2:1
> errors primary
= primary errorsChanged
< controller requestSystemState SystemStateStandby
)", Promise::FilterDuringError, "errors primary"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, PlatformFault, ::testing::ValuesIn(faultRuns),
                         [](const ::testing::TestParamInfo<FaultRun>& runInfo) {
                             return runInfo.param.name;
                         });

} // namespace
} // namespace tarn::promises
