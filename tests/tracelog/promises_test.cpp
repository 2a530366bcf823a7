// --promises over a log: the promises its levels let the checker judge, logs that keep them
// through the whole lifecycle, refused steps and a platform that answers with nothing included,
// breaches named at their line, and where the log stops being judged because it misses steps.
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

AnalysisSettings withPromises() {
    AnalysisSettings settings;
    settings.promises = true;
    return settings;
}

std::string intoError() {
    return registered("10:00:00.000") +
           event("10:00:01.000", "EvRequestSystemState", noError, noError,
                 textOf(records::stateRequested, waiting)) +
           record("10:00:01.000", 2, textOf(records::systemStateRequest, waiting)) +
           event("10:00:02.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1)) +
           record("10:00:02.000", 2, textOf(records::systemStateRequest, "SystemStateService")) +
           event("10:00:03.000", "EvPreparedForOff", preparing, present);
}

const std::string lastErrorGone =
    event("10:00:04.000", "EvErrorRemoved", present, noError, textOf(records::errorRemoved, 0));

TEST(PromisesTest, AnErrorRoundThatKeepsThem) {
    const ReadLog log({intoError() + lastErrorGone +
                       record("10:00:04.000", 2, textOf(records::engineRebootRequest)) +
                       record("10:00:04.000", 2, textOf(records::systemStateRequest, waiting))},
                      withPromises());
    EXPECT_FALSE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("promises: the log lets the checker judge 2 (filter during an error, "
                          "the controller's side), 3 (leaving an error), 4 (requests honoured, against the "
                          "module's own count), 7 (relayed one for one, the controller's side) and 6 for the "
                          "lifecycle steps"));
    EXPECT_THAT(log.summary.str(), HasSubstr("  each of them holds\n"));
}

TEST(PromisesTest, NamesTheLineWhereLeavingAnErrorBroke) {
    const ReadLog log({intoError() + lastErrorGone +
                       record("10:00:04.000", 2, textOf(records::engineRebootRequest)) +
                       record("10:00:04.000", 2, textOf(records::systemStateRequest, "SystemStateService"))},
                      withPromises());
    EXPECT_TRUE(log.broken);
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr("  promise 3 (leaving an error) broken at line 14, EvErrorRemoved: "
                  "requestSystemState(SystemStateService) after the error instead of the client's last "
                  "request " +
                  std::string(waiting) + "\n"));
}

TEST(PromisesTest, ARequestPassedOnDuringAnErrorBreaksTheFilter) {
    const ReadLog log({intoError() +
                       event("10:00:05.000", "EvRequestSystemState", present, present,
                             textOf(records::stateRequested, waiting)) +
                       record("10:00:05.000", 2, textOf(records::systemStateRequest, waiting))},
                      withPromises());
    EXPECT_THAT(log.summary.str(), HasSubstr("promise 2 (filter during an error) broken at line"));
}

// Without a client each setErrorPresent is followed by "mClient not set": the chart's moves
// still tell where the error began and ended, and what the module did in it is judged so.
TEST(PromisesTest, AnErrorThatNoClientHeardIsJudgedAsAnError) {
    const std::string noClient = record("10:00:02.000", 0, records::clientNotSet.text);
    const std::string unheardError =
        registered("10:00:00.000") +
        event("10:00:01.000", "EvRequestSystemState", noError, noError,
              textOf(records::stateRequested, "SystemStateShutdown")) +
        record("10:00:01.000", 2, textOf(records::systemStateRequest, "SystemStateShutdown")) +
        event("10:00:02.000", "EvErrorAdded", noError, present, textOf(records::errorAdded, 1)) + noClient +
        noClient +
        event("10:00:03.000", "EvRequestSystemState", present, present,
              textOf(records::stateRequested, waiting));
    const std::string heldToTheEnd =
        lastErrorGone + noClient + record("10:00:04.000", 2, textOf(records::engineRebootRequest)) +
        record("10:00:04.000", 2, textOf(records::systemStateRequest, waiting)) + noClient;
    const struct {
        const char* name;
        std::string log;
        bool broken;
    } cases[] = {
        {"the request held until the error ends", unheardError + heldToTheEnd, false},
        {"the request passed on during the error",
         unheardError + record("10:00:03.000", 2, textOf(records::systemStateRequest, waiting)) +
             heldToTheEnd,
         true},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_EQ(log.broken, testCase.broken) << testCase.name << "\n" << log.summary.str();
        if (testCase.broken) {
            EXPECT_THAT(log.summary.str(), HasSubstr("promise 2 (filter during an error) broken at line"))
                << testCase.name;
        }
    }
}

// The chart's exit from ErrorPresent tells the client setErrorPresent(false) and asks for the
// engine reboot at once. An event in ErrorPresent exits first; the answer that ends an error hands
// ErrorPresent the events held before the removal first, so there the false is read just before
// the reboot's line.
TEST(PromisesTest, TheEndOfAnErrorIsReadWhereTheExitMadeIt) {
    const auto noClient = [](const char* time) { return record(time, 0, records::clientNotSet.text); };
    const auto disconnecting = [](const char* time) {
        return record(time, 1, records::disconnectModule.format);
    };
    const auto request = [](const char* time, const char* state) {
        return record(time, 2, textOf(records::systemStateRequest, state));
    };
    const auto reboot = [](const char* time) {
        return record(time, 2, textOf(records::engineRebootRequest));
    };
    const auto preparing = [&request](const char* time) {
        return event(time, "EvErrorAdded", noError, logs::preparing, textOf(records::errorAdded, 1)) +
               request(time, "SystemStateService");
    };
    // The error went while the client prepared, after a reboot request that the chart holds; the
    // answer gives back both, in that order.
    const std::string heldUntilTheAnswer =
        event("10:00:02.000", "EvRequestSystemState", logs::preparing, logs::preparing,
              textOf(records::stateRequested, "SystemStateReboot")) +
        event("10:00:02.500", "EvErrorRemoved", logs::preparing, logs::preparing,
              textOf(records::errorRemoved, 0));
    const std::string answered = event("10:00:03.000", "EvPreparedForOff", logs::preparing, noError);
    const struct {
        const char* name;
        std::string log;
        const char* breach; // none: every promise holds
    } cases[] = {
        {"a request between the exit and its engine reboot",
         intoError() + lastErrorGone + request("10:00:04.000", waiting) + reboot("10:00:04.000") +
             request("10:00:04.000", waiting),
         "promise 3 (leaving an error) broken at line 14"},
        {"a held reboot passes before the exit's engine reboot",
         registered("10:00:00.000") + preparing("10:00:01.000") + heldUntilTheAnswer + answered +
             request("10:00:03.000", "SystemStateReboot") + reboot("10:00:03.000") +
             request("10:00:03.000", "SystemStateReboot"),
         nullptr},
        // A client registered after the disconnect heard the prepareForOff and went (an empty
        // client in its place); nobody heard the rest.
        {"an error that nobody heard after a disconnect, its records of no client in their order",
         registered("10:00:00.000") + disconnecting("10:00:00.500") + preparing("10:00:01.000") +
             heldUntilTheAnswer + record("10:00:03.000", 0, records::clientAlreadySet.text) + answered +
             noClient("10:00:03.000") + noClient("10:00:03.000") +
             request("10:00:03.000", "SystemStateReboot") + noClient("10:00:03.000") +
             reboot("10:00:03.000") + request("10:00:03.000", "SystemStateReboot") +
             noClient("10:00:03.000") + preparing("10:00:04.000") + noClient("10:00:04.000") +
             event("10:00:04.000", "EvPreparedForOff", logs::preparing, present) + noClient("10:00:04.000") +
             noClient("10:00:04.000"),
         nullptr},
        // Only its setErrorPresent is in the log: what else the client that came during the error
        // heard, its system states included, is not.
        {"a client that came during the error, then a system state from the controller",
         intoError() + disconnecting("10:00:03.500") + lastErrorGone + reboot("10:00:04.000") +
             request("10:00:04.000", waiting) +
             event("10:00:05.000", "EvNotifySystemState", noError, noError,
                   textOf(records::stateNotified, waiting)),
         nullptr},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_EQ(log.broken, testCase.breach != nullptr) << testCase.name << "\n" << log.summary.str();
        if (testCase.breach != nullptr) {
            EXPECT_THAT(log.summary.str(), HasSubstr(testCase.breach)) << testCase.name;
        }
    }
}

// A disconnect while the client prepares for off drops the client it asked: the module answers in
// its place within the disconnect's step, and what the chart held passes there.
TEST(PromisesTest, ADisconnectAnswersForTheClientItDropped) {
    const std::string heldReboot =
        registered("10:00:00.000") +
        event("10:00:01.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1)) +
        record("10:00:01.000", 2, textOf(records::systemStateRequest, "SystemStateService")) +
        event("10:00:02.000", "EvRequestSystemState", preparing, preparing,
              textOf(records::stateRequested, "SystemStateReboot")) +
        record("10:00:03.000", 1, records::disconnectModule.format) +
        event("10:00:03.000", "EvPreparedForOff", preparing, present) +
        record("10:00:03.000", 0, records::clientNotSet.text) +
        record("10:00:03.000", 0, records::clientNotSet.text);
    const struct {
        const char* name;
        std::string log;
        const char* breach; // none: every promise holds
    } cases[] = {
        {"the held reboot passes",
         heldReboot + record("10:00:03.000", 2, textOf(records::systemStateRequest, "SystemStateReboot")),
         nullptr},
        {"the held reboot does not pass", heldReboot,
         "promise 2 (filter during an error) broken at line 11, disconnectModule"},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_EQ(log.broken, testCase.breach != nullptr) << testCase.name << "\n" << log.summary.str();
        if (testCase.breach != nullptr) {
            EXPECT_THAT(log.summary.str(), HasSubstr(testCase.breach)) << testCase.name;
        }
    }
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

TEST(PromisesTest, ALogWithoutLevelsOneAndTwoLetsNoneBeJudged) {
    const ReadLog log({machine("10:00:01.000", 3,
                               "Processing event [EvErrorAdded] current state [ 1: {" + noError + "} ]")},
                      withPromises());
    EXPECT_FALSE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("promises: none can be judged: the handler's requests and the chart's "
                          "states are written at level 2, which the log does not hold\n"));
}

TEST(PromisesTest, ALogThatStartsAfterRegisteringIsJudgedAsRegistered) {
    const ReadLog log({event("10:00:01.000", "EvRequestSystemState", noError, noError,
                             textOf(records::stateRequested, waiting))},
                      withPromises());
    EXPECT_TRUE(log.broken);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("  the log starts after the module's registerModule: the steps before are taken as "
                          "run\n"));
    EXPECT_THAT(log.summary.str(), HasSubstr("promise 7 (relayed one for one) broken at line 1"));
}

const std::string leftAtStop =
    record("10:00:05.000", 1, "stopModule") + event("10:00:05.000", "EvStop", present, "Stopped") +
    record("10:00:05.000", 2, "ErrorHandler::requestEngineReboot") +
    record("10:00:05.000", 2, std::string("ErrorHandler::requestSystemState [state=") + waiting + "]");

TEST(PromisesTest, TheWholeLifecycleWithRefusedStepsKeepsThem) {
    const struct {
        const char* name;
        std::string log;
    } cases[] = {
        {"stopped during an error, disconnected, connected again",
         intoError() + leftAtStop + record("10:00:06.000", 1, "disconnectModule") +
             record("10:00:07.000", 1, "connectModule") + record("10:00:08.000", 1, "stopModule") +
             record("10:00:08.000", 0, "mStateMachine already stopped")},
        {"a second register during the error starts no new chart",
         intoError() + record("10:00:04.000", 1, "registerModule") +
             record("10:00:04.000", 0, "mStateMachine already set") + leftAtStop},
        {"steps before their turn",
         record("10:00:00.000", 1, "initModule") + record("10:00:00.000", 1, "stopModule") +
             record("10:00:00.000", 0, "mStateMachine not set") + record("10:00:00.000", 1, "connectModule") +
             record("10:00:00.000", 0, "mStateMachine not set") +
             record("10:00:01.000", 1, "registerModule") + record("10:00:01.000", 1, "disconnectModule") +
             record("10:00:01.000", 0, "mWelt not set")},
        {"a log that starts at the stop", leftAtStop.substr(leftAtStop.find('\n') + 1)},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_FALSE(log.broken) << testCase.name << "\n" << log.summary.str();
    }
}

// The platform's empty answers, as the records after the line of the call that met them.
const std::string noConnector = record("10:00:00.500", 0, records::noConnector.text);
const std::string noControllerState = record("10:00:04.000", 0, records::noControllerState.text);
const std::string rebootAfterTheError =
    lastErrorGone + record("10:00:04.000", 2, textOf(records::engineRebootRequest));
const std::string requestAfterTheError =
    record("10:00:04.000", 2, textOf(records::systemStateRequest, waiting));

TEST(PromisesTest, APlatformThatAnswersWithNothingExcusesTheCallThatMetIt) {
    const std::string init = record("10:00:00.000", 1, records::initModule.format);
    const std::string registering = record("10:00:00.000", 1, records::registerModule.format);
    const std::string connecting = record("10:00:01.000", 1, records::connectModule.format);
    const std::string stopping = record("10:00:05.000", 1, records::stopModule.format);
    const struct {
        const char* name;
        std::string log;
    } cases[] = {
        {"a register left undone, then run", init + registering + noConnector + registering + connecting},
        {"a connect left undone, then run",
         init + registering + connecting + record("10:00:01.000", 0, records::noErrorSet.text) + connecting},
        // Without level 2 a later request's record follows the connect's line too: the stop that
        // needs the connect shows it ran.
        {"a request's record after a connect that ran",
         init + registering + connecting + noConnector + stopping},
        {"an engine reboot dropped",
         intoError() + rebootAfterTheError + noControllerState + requestAfterTheError},
        // Nobody heard the error's end, so the engine reboot alone ends it for the promises.
        {"an engine reboot dropped after a disconnect took the client that heard the error",
         intoError() + record("10:00:03.500", 1, records::disconnectModule.format) + lastErrorGone +
             record("10:00:04.000", 0, records::clientNotSet.text) +
             record("10:00:04.000", 2, textOf(records::engineRebootRequest)) + noControllerState +
             requestAfterTheError},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_FALSE(log.broken) << testCase.name << "\n" << log.summary.str();
    }
}

TEST(PromisesTest, APlatformThatAnswersWithNothingExcusesNoMore) {
    const struct {
        const char* name;
        std::string log;
        const char* breach;
    } cases[] = {
        {"the engine reboot's record does not excuse the request after it",
         intoError() + rebootAfterTheError + noControllerState,
         "promise 3 (leaving an error) broken at line"},
        {"a record after no request excuses none", intoError() + lastErrorGone + noControllerState,
         "promise 3 (leaving an error) broken at line"},
        {"a register run again after one that ran",
         registered("10:00:00.000") + noConnector + record("10:00:02.000", 1, records::registerModule.format),
         "promise 6 (exactly once, in order) broken at line 5"},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_THAT(log.summary.str(), HasSubstr(testCase.breach)) << testCase.name;
    }
}

TEST(PromisesTest, AStepRunOutOfOrderBreaksTheLifecycle) {
    const ReadLog log({registered("10:00:00.000") + record("10:00:01.000", 1, "registerModule")},
                      withPromises());
    EXPECT_THAT(log.summary.str(),
                HasSubstr("promise 6 (exactly once, in order) broken at line 4, "
                          "registerModule: 1 confirmations of the step where 0 belongs\n"));
}

TEST(PromisesTest, ARefusedRegisterLeavesTheErrorRunning) {
    const ReadLog log({intoError() + record("10:00:03.500", 1, "registerModule") +
                       record("10:00:03.500", 0, "mStateMachine already set") + lastErrorGone},
                      withPromises());
    EXPECT_THAT(log.summary.str(), HasSubstr("  ErrorPresent    1.000 s, entered 1 time\n"));
    EXPECT_THAT(log.summary.str(), Not(HasSubstr("straight to ErrorPresent")));
    EXPECT_THAT(log.summary.str(), Not(HasSubstr("misses steps")));
    EXPECT_THAT(log.summary.str(), HasSubstr("  line 15 (2026-12-24 10:00:03.500): registerModule refused: "
                                             "\"mStateMachine already set\""));
}

TEST(PromisesTest, StopsJudgingWhereALevelWasSwitchedOff) {
    const struct {
        const char* name;
        std::string log;
        const char* judgedUpTo;
    } cases[] = {
        // Level 2 off: the event's requests, if any, are not in the log.
        {"an event without its line after",
         intoError() + machine("10:00:04.000", 3,
                               "Processing event [EvErrorRemoved] current state [ 1: {" + present + "} ]"),
         "line 14"},
        // All levels off while the error went and came back: the stop finds the chart in
        // PrepareForOff, which the events it held back and the stopped chart drops tell.
        {"a stop that drops what PrepareForOff held",
         intoError() + record("10:00:05.000", 1, "stopModule") +
             record("10:00:05.000", 2,
                    "Discarded event tarn::dvcprx::dalt_mirel::iEvReqState in state "
                    "tarn::dvcprx::dalt_mirel::Stopped") +
             machine("10:00:05.000", 2, "Event processed [EvStop] new state [ 1: {Stopped} ]"),
         "line 15"},
    };
    for (const auto& testCase : cases) {
        const ReadLog log({testCase.log}, withPromises());
        EXPECT_FALSE(log.broken) << testCase.name << "\n" << log.summary.str();
        EXPECT_THAT(log.summary.str(), HasSubstr(std::string("  judged up to ") + testCase.judgedUpTo +
                                                 ", where the log misses steps"))
            << testCase.name;
    }
}

} // namespace
} // namespace tarn::tracelog::logs
