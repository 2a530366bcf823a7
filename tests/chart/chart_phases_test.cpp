// The phase checker of the chart double, on owner calls written by hand: it accepts each road the
// chart can take and names the first call that leaves it. The chart's own calls pass it in every
// other test of this folder, so here it is shown to catch what the chart must never do.
#include <chart_phases.h>
#include <error_present_calls.h>
#include <filter_during_error.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using namespace ownerCall;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Role = ChartPhases::Role;

using Step = std::function<void(ChartPhases&)>;
using Steps = std::vector<Step>;

// The call is captured by value, because the step runs long after the argument, often a temporary,
// is gone.
Step call(const OwnerCall& made) {
    return [made](ChartPhases& phases) { phases.next(made); };
}
Steps calls(const CallLog& made) {
    Steps steps;
    for (const OwnerCall& one : made) {
        steps.push_back(call(one));
    }
    return steps;
}
// Takes the first list by value and returns it extended, so shared lists such as entry stay
// unchanged. A bare braced list cannot be an operand, which is why the rows spell out Steps{...}
// around a plus sign.
Steps operator+(Steps first, const Steps& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
Step stop() {
    return [](ChartPhases& phases) { phases.stopped(); };
}
Step start() {
    return [](ChartPhases& phases) { phases.started(); };
}

// One road through the checker: the steps run in order after a first start, then the phase is
// compared by its name and the fault by a part of its text. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Row {
    std::string name;
    Steps steps;
    std::string phase;
    std::string fault; // empty: none
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The request that must come directly before prepareForOff. This list and the two below stand
// above the table because objects of one source file are initialised in order, and the table
// copies them.
const Step service = call(requestSystemState(SystemStateService));
// entry[0] is setErrorPresent(true) and entry[1] the notification of SystemStateSleep. Rows pick
// single calls by index to leave one out: entry[0] followed by another notification is an entry
// without its sleep, and exitActions[0] followed by exitActions[2] is an exit without the engine
// reboot.
const Steps entry = calls(errorEntry());
// The exit's calls one by one: setErrorPresent(false), the engine reboot, the last request and
// the last notification.
const Steps exitActions = calls(errorExit(SystemStateStandby, SystemStateStandby));

// clang-format off
const std::vector<Row> handRows{
    // Roads the chart takes
    {"IdleRelaysAndSoftswitch", {call(requestSystemState(SystemStateStandby)), call(notifySystemState(SystemStateService)), call(softswitchUnconsumed()), service, call(notifySystemState(SystemStateSleep))}, "NoErrorPresent", ""},
    {"ThroughPrepareForOffAndBack", Steps{service, call(prepareForOff())} + entry + Steps{call(requestSystemState(SystemStateReboot)), call(notifySystemState(SystemStateShutdown)), call(signalSoftswitchToErrorService())} + exitActions, "NoErrorPresent", ""},
    {"PreparingForOff", {service, call(prepareForOff())}, "PrepareForOff", ""},
    {"StraightToErrorPresent", Steps{call(requestSystemState(SystemStateReboot))} + entry, "ErrorPresent", ""},
    {"StopFromErrorPresentAfterItsExit", entry + exitActions + Steps{stop()}, "Stopped", ""},
    {"StartAfterStop", {stop(), start(), call(softswitchUnconsumed())}, "NoErrorPresent", ""},

    // No error present
    {"PrepareForOffWithoutServiceRequest", {call(requestSystemState(SystemStateStandby)), call(prepareForOff())}, "NoErrorPresent", "prepareForOff not directly after requestSystemState(SystemStateService)"},
    {"PrepareForOffNotDirectlyAfterServiceRequest", {service, call(notifySystemState(SystemStateStandby)), call(prepareForOff())}, "NoErrorPresent", "prepareForOff not directly after requestSystemState(SystemStateService)"},
    {"ErrorGoneWithoutHavingCome", {call(setErrorPresent(false))}, "NoErrorPresent", "setErrorPresent(false) without setErrorPresent(true) before it"},
    {"EngineRebootWhileIdle", {call(requestEngineReboot())}, "NoErrorPresent", "requestEngineReboot other than on leaving ErrorPresent"},
    {"SoftswitchSignalledWhileIdle", {call(signalSoftswitchToErrorService())}, "NoErrorPresent", "signalSoftswitchToErrorService while no error is present"},

    // Preparing for off
    {"StatePassesWhilePreparing", {service, call(prepareForOff()), call(requestSystemState(SystemStateReboot))}, "PrepareForOff", "while preparing for off"},
    {"SoftswitchUnconsumedWhilePreparing", {service, call(prepareForOff()), call(softswitchUnconsumed())}, "PrepareForOff", "while preparing for off"},

    // Error present
    {"EntryWithoutSleep", {entry[0], call(notifySystemState(SystemStateStandby))}, "ErrorPresent", "ErrorPresent's entry: client setErrorPresent true not followed by client notifySystemState SystemStateSleep"},
    {"ErrorPresentTwice", entry + Steps{entry[0]}, "ErrorPresent", "setErrorPresent(true) twice in a row"},
    {"SoftswitchUnconsumedDuringError", entry + Steps{call(softswitchUnconsumed())}, "ErrorPresent", "softswitchUnconsumed while an error is present"},
    {"PrepareForOffDuringError", entry + Steps{call(prepareForOff())}, "ErrorPresent", "prepareForOff while an error is present"},
    {"ExitWithoutEngineReboot", entry + Steps{exitActions[0], exitActions[2]}, "NoErrorPresent", "ErrorPresent's exit: client setErrorPresent false not followed by controller requestEngineReboot"},
    {"ExitWithoutLastRequest", entry + Steps{exitActions[0], exitActions[1], exitActions[3]}, "NoErrorPresent", "ErrorPresent's exit: controller requestEngineReboot not followed by controller requestSystemState"},
    {"ExitWithoutLastNotification", entry + Steps{exitActions[0], exitActions[1], exitActions[2], exitActions[1]}, "NoErrorPresent", "ErrorPresent's exit: controller requestSystemState SystemStateStandby not followed by client notifySystemState"},

    // Stopping and starting
    {"StopDuringErrorWithoutExit", entry + Steps{stop()}, "Stopped", "the machine stopped with the owner left believing an error is present"},
    {"StopAmidExit", entry + Steps{exitActions[0], exitActions[1], stop()}, "Stopped", "the machine stopped amid ErrorPresent's entry or exit actions"},
    {"CallAfterStop", {stop(), call(notifySystemState(SystemStateReboot))}, "Stopped", "a stopped machine called its owner"},
    {"StartWithoutStop", {start()}, "NoErrorPresent", "a machine started while the one before it had not stopped"},
};
// clang-format on

// During an error, a request or notification of each state of the filter's table passes the
// phases, or is a fault if the state waits for the error's end.
std::vector<Row> allRows() {
    // Starts from a copy of the rows written by hand, so that both kinds run through the same
    // test.
    std::vector<Row> rows = handRows;
    const std::string waits =
        "a system state that waits for the error's end passed while an error is present";
    // Each case of the filter's table gives two rows, one for the request and one for the
    // notification, since the same rule holds for both. A state added to that table is covered
    // here without further work.
    for (const testcases::FilterCase& filtered : testcases::filterDuringError) {
        const auto state = static_cast<SystemState>(filtered.state);
        const std::string fault = filtered.passes ? "" : waits;
        const std::string name = testcases::caseName(filtered);
        // Both entry calls come first, because the checker expects the sleep notification directly
        // after setErrorPresent(true) and would otherwise report a broken entry instead of the
        // filter's verdict. The phase is ErrorPresent in either case: a state that should have
        // waited is a fault but does not end the error.
        rows.push_back({name + "RequestedDuringError",
                        {entry[0], entry[1], call(requestSystemState(state))},
                        "ErrorPresent",
                        fault});
        rows.push_back({name + "NotifiedDuringError",
                        {entry[0], entry[1], call(notifySystemState(state))},
                        "ErrorPresent",
                        fault});
    }
    return rows;
}

class PhaseTable : public ::testing::TestWithParam<Row> {};

TEST_P(PhaseTable, CallsGivePhaseAndFirstFault) {
    const Row& row = GetParam();
    ChartPhases phases;
    // The start is given here and not in the rows, so a row's own start() is a second one: a fault
    // by itself, but allowed after stop().
    phases.started();

    for (const Step& step : row.steps) {
        step(phases);
    }

    // The phase is checked for faulty rows too, as the checker goes on following the calls after a
    // fault. An exit that lacks a call, for example, still ends in NoErrorPresent.
    EXPECT_EQ(nameOf(phases.phase()), row.phase);
    if (row.fault.empty()) {
        EXPECT_THAT(phases.faults(), IsEmpty());
    } else {
        // ElementsAre with a single matcher demands exactly one fault, so a fault that drags
        // further ones behind it fails the row as well.
        ASSERT_THAT(phases.faults(), ElementsAre(HasSubstr(row.fault)));
    }
}

// The last argument names each case after its row instead of its index, so inserting a row does
// not rename the others.
INSTANTIATE_TEST_SUITE_P(Rows, PhaseTable, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& rowInfo) { return rowInfo.param.name; });

TEST(ChartPhases, NamesTheFaultyCallAndItsPlace) {
    ChartPhases phases;
    phases.started();
    // A permitted call first, so that the faulty one is the second. The message must then say
    // "owner call 2", which shows that accepted calls are counted too and that counting starts at
    // one.
    phases.next(softswitchUnconsumed());

    EXPECT_EQ(phases.next(requestEngineReboot()), Role::Fault);

    // Compared in full, unlike in the table, to fix the form of the message: the rule broken, then
    // the call's number and its printed text.
    EXPECT_THAT(phases.faults(), ElementsAre("requestEngineReboot other than on leaving ErrorPresent "
                                             "(owner call 2: controller requestEngineReboot)"));
}

TEST(ChartPhases, CallBeforeStartIsAFault) {
    ChartPhases phases;

    // This call is permitted while idle, so the missing started() is the only thing that can be
    // wrong with it.
    phases.next(softswitchUnconsumed());

    EXPECT_THAT(phases.faults(), ElementsAre(HasSubstr("an owner call before the machine started")));
}

TEST(ChartPhases, GivesEachCallItsRole) {
    // One faultless run from idle through preparing for off into the error and out again, with
    // calls in each phase that are not part of an entry or exit.
    const CallLog made = CallLog{requestSystemState(SystemStateStandby), softswitchUnconsumed(),
                                 requestSystemState(SystemStateService), prepareForOff()} +
                         errorEntry() +
                         CallLog{notifySystemState(SystemStateReboot), signalSoftswitchToErrorService()} +
                         errorExit(SystemStateStandby, SystemStateReboot);
    std::vector<Role> expected{Role::Relayed, Role::Softswitch, Role::ServiceRequest, Role::PrepareForOff};
    // The lengths are taken from errorEntry() and errorExit(), so the expected roles keep step if
    // those sequences grow or shrink.
    expected.insert(expected.end(), errorEntry().size(), Role::Entry);
    // signalSoftswitchToErrorService during an error has the same role as softswitchUnconsumed
    // while idle: both answer to Role::Softswitch.
    expected.insert(expected.end(), {Role::Relayed, Role::Softswitch});
    expected.insert(expected.end(), errorExit(SystemStateStandby, SystemStateReboot).size(), Role::Exit);
    ChartPhases phases;
    phases.started();
    std::vector<Role> roles;

    for (const OwnerCall& one : made) {
        roles.push_back(phases.next(one));
    }

    // Comparing the whole lists also catches a role given one call too early or too late, for
    // instance an entry that seems to last one call longer.
    EXPECT_EQ(roles, expected);
    EXPECT_THAT(phases.faults(), IsEmpty());
}

TEST(ChartPhases, KnowsWhenCallsEndAmidTheErrorStatesExit) {
    const CallLog exitCalls = errorExit(SystemStateSleep, SystemStateSleep);
    ChartPhases phases;
    phases.started();
    // Only the first call of the exit is given here, so the checker is left waiting for the rest
    // of the sequence.
    for (const OwnerCall& made : CallLog{requestSystemState(SystemStateService), prepareForOff()} +
                                     errorEntry() + CallLog{exitCalls.front()}) {
        phases.next(made);
    }
    EXPECT_TRUE(phases.amidEntryOrExit());

    // Goes on from the second call, since the first was given above; repeating it would break the
    // order of the exit.
    for (auto rest = exitCalls.begin() + 1; rest != exitCalls.end(); ++rest) {
        phases.next(*rest);
    }
    // The last notification completes the exit, so the checker waits for nothing more and a stop
    // would be in order from here on.
    EXPECT_FALSE(phases.amidEntryOrExit());
    EXPECT_THAT(phases.faults(), IsEmpty());
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
