// The chart's transition table, one case per row and guard: from a given configuration one
// event gives these owner calls, in order, this active leaf and this outcome. The filter's guards
// are written once, for every state, from the tests' table of what passes during an error.
#include "chart_fixture.h"

#include <filter_during_error.h>
#include <records.h>

#include <functional>
#include <ostream>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using namespace ownerCall;

using Step = std::function<void(ErrorHandlerStateMachine&)>;
using Steps = std::vector<Step>;

// Wraps an event as a step that can be stored in a table and run later on whichever machine it is
// given. The lambda keeps its own copy, so a temporary event may be passed. process_event() also
// works through the events posted meanwhile before it returns, so one step can cover a public
// event and the internal one it leads to.
template <class Event> Step event(const Event& processed) {
    return [processed](ErrorHandlerStateMachine& machine) { machine.process_event(processed); };
}

// Besides causing an owner call where the state lets it pass, this step stores the state in
// Container, which is how rows choose the requestedState that a guard will read.
Step requested(SystemState state) {
    return event(EvRequestSystemState(state));
}
// The counterpart for currentState. Rows use it alone to show that a guard on the requested state
// ignores a notified one.
Step notified(SystemState state) {
    return event(EvNotifySystemState(state));
}

// Takes the first list by value and appends to that copy, so shared constants such as erroneous
// stay as they are when a row extends them.
Steps operator+(Steps first, const Steps& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The starting configurations, given as the events that lead to them from a fresh machine; idle
// needs none. These constants are initialised from top to bottom, so they must stay above the
// tables that copy them.
const Steps idle{};
const Steps preparing{event(EvErrorAdded())};
// Relies on no Reboot or Shutdown having been requested. After one of those the first step alone
// would reach ErrorPresent and the second would merely be discarded there.
const Steps erroneous{event(EvErrorAdded()), event(EvPreparedForOff())};
// Stored states that differ from each other and from the initial ones, to see which one an exit uses.
const Steps erroneousAfterStandbyAndPowerSaving =
    Steps{requested(SystemStateStandby), notified(SystemStatePowerSaving)} + erroneous;
const Steps stopped{event(EvStop())};

const Calls errorPresentEntry = errorEntry();
// The first argument is the requested state and the second the notified one. As they differ, an
// exit that mixed them up or fell back to the initial Sleep would fail.
const Calls errorPresentExitAfterStandbyAndPowerSaving =
    errorExit(SystemStateStandby, SystemStatePowerSaving);
// What a first error causes unless Reboot or Shutdown is the requested state. The service request
// comes first.
const Calls serviceThenPrepareForOff{requestSystemState(SystemStateService), prepareForOff()};

// Handled covers consumed, deferred and transitions: no discard line, no unconsumed report.
enum class Outcome { Handled, Discarded, Unconsumed };

// Lets GoogleTest print the outcome's name when a comparison fails, in place of a bare value.
std::ostream& operator<<(std::ostream& out, Outcome outcome) {
    switch (outcome) {
    case Outcome::Handled:
        return out << "Handled";
    case Outcome::Discarded:
        return out << "Discarded";
    case Outcome::Unconsumed:
        return out << "Unconsumed";
    }
    // Reached only by a value outside the enumerators; it gives every path a return.
    return out;
}

// One line of the table. The steps in given set up the configuration and their calls and records
// are thrown away; when is the single event under test. calls is the full list expected from it in
// order, so an empty list means that the owner must not be called at all. leaf is the active state
// afterwards, also where the event changes nothing. outcome tells apart rows that look alike in
// calls and leaf, such as a deferred and a discarded event. name becomes part of the test's name.
struct Row {
    std::string name;
    Steps given;
    Step when;
    Calls calls;
    std::string leaf;
    Outcome outcome;
};

// GoogleTest finds this overload through Row's namespace. Without it a failing row would be shown
// as raw bytes, since Row has no output operator.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// clang-format off
const std::vector<Row> handRows{
    // NoErrorPresent, Container's rows
    {"NoErrorPresent_ErrorAdded", idle, event(EvErrorAdded()), serviceThenPrepareForOff, "PrepareForOff", Outcome::Handled},
    {"NoErrorPresent_ErrorRemoved", idle, event(EvErrorRemoved()), {}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_RequestSystemState", idle, requested(SystemStateStandby), {requestSystemState(SystemStateStandby)}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_NotifySystemState", idle, notified(SystemStateStandby), {notifySystemState(SystemStateStandby)}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_Stop", idle, event(EvStop()), {}, "Stopped", Outcome::Handled},
    // NoErrorPresent's own rows
    {"NoErrorPresent_SoftswitchPressed", idle, event(EvSoftswitchPressed()), {softswitchUnconsumed()}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_FirstErrorAdded_RequestedReboot", {requested(SystemStateReboot)}, event(iEvFirstErrorAdded()), errorPresentEntry, "ErrorPresent", Outcome::Handled},
    {"NoErrorPresent_FirstErrorAdded_RequestedShutdown", {requested(SystemStateShutdown)}, event(iEvFirstErrorAdded()), errorPresentEntry, "ErrorPresent", Outcome::Handled},
    {"NoErrorPresent_FirstErrorAdded_RequestedSleep", idle, event(iEvFirstErrorAdded()), serviceThenPrepareForOff, "PrepareForOff", Outcome::Handled},
    {"NoErrorPresent_FirstErrorAdded_RequestedUpgrading", {requested(SystemStateUpgrading)}, event(iEvFirstErrorAdded()), serviceThenPrepareForOff, "PrepareForOff", Outcome::Handled},
    {"NoErrorPresent_FirstErrorAdded_OnlyNotifiedReboot", {notified(SystemStateReboot)}, event(iEvFirstErrorAdded()), serviceThenPrepareForOff, "PrepareForOff", Outcome::Handled},
    {"NoErrorPresent_ReqState", {requested(SystemStatePowerSaving)}, event(iEvReqState()), {requestSystemState(SystemStatePowerSaving)}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_CurState", {notified(SystemStatePowerSaving)}, event(iEvCurState()), {notifySystemState(SystemStatePowerSaving)}, "NoErrorPresent", Outcome::Handled},
    {"NoErrorPresent_PreparedForOff", idle, event(EvPreparedForOff()), {}, "NoErrorPresent", Outcome::Unconsumed},
    {"NoErrorPresent_LastErrorRemoved", idle, event(iEvLastErrorRemoved()), {}, "NoErrorPresent", Outcome::Unconsumed},

    // PrepareForOff, Container's rows: the internal events they post are deferred
    {"PrepareForOff_ErrorAdded", preparing, event(EvErrorAdded()), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_ErrorRemoved", preparing, event(EvErrorRemoved()), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_RequestSystemState", preparing, requested(SystemStateReboot), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_NotifySystemState", preparing, notified(SystemStateReboot), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_Stop", preparing, event(EvStop()), {}, "Stopped", Outcome::Handled},
    // PrepareForOff's own rows
    {"PrepareForOff_SoftswitchPressed", preparing, event(EvSoftswitchPressed()), {}, "PrepareForOff", Outcome::Discarded},
    {"PrepareForOff_LastErrorRemoved", preparing, event(iEvLastErrorRemoved()), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_ReqState", preparing, event(iEvReqState()), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_CurState", preparing, event(iEvCurState()), {}, "PrepareForOff", Outcome::Handled},
    {"PrepareForOff_PreparedForOff", preparing, event(EvPreparedForOff()), errorPresentEntry, "ErrorPresent", Outcome::Handled},
    {"PrepareForOff_FirstErrorAdded", preparing, event(iEvFirstErrorAdded()), {}, "PrepareForOff", Outcome::Unconsumed},

    // ErrorPresent, Container's rows
    {"ErrorPresent_ErrorAdded", erroneous, event(EvErrorAdded()), {}, "ErrorPresent", Outcome::Handled},
    {"ErrorPresent_ErrorRemoved", erroneousAfterStandbyAndPowerSaving, event(EvErrorRemoved()), errorPresentExitAfterStandbyAndPowerSaving, "NoErrorPresent", Outcome::Handled},
    {"ErrorPresent_Stop", erroneousAfterStandbyAndPowerSaving, event(EvStop()), errorPresentExitAfterStandbyAndPowerSaving, "Stopped", Outcome::Handled},
    // ErrorPresent's own rows
    {"ErrorPresent_SoftswitchPressed", erroneous, event(EvSoftswitchPressed()), {signalSoftswitchToErrorService()}, "ErrorPresent", Outcome::Handled},
    // With nErrors at 0 the removal leaves (ErrorPresent_ErrorRemoved); with errors left it is stale.
    {"ErrorPresent_LastErrorRemoved_ErrorsLeft", erroneous, event(iEvLastErrorRemoved()), {}, "ErrorPresent", Outcome::Discarded},
    {"ErrorPresent_ReqState_OnlyNotifiedReboot", erroneous + Steps{notified(SystemStateReboot)}, event(iEvReqState()), {}, "ErrorPresent", Outcome::Handled},
    {"ErrorPresent_CurState_OnlyRequestedReboot", erroneous + Steps{requested(SystemStateReboot)}, event(iEvCurState()), {}, "ErrorPresent", Outcome::Handled},
    {"ErrorPresent_PreparedForOff", erroneous, event(EvPreparedForOff()), {}, "ErrorPresent", Outcome::Discarded},
    {"ErrorPresent_FirstErrorAdded", erroneous, event(iEvFirstErrorAdded()), {}, "ErrorPresent", Outcome::Unconsumed},

    // Stopped
    {"Stopped_SoftswitchPressed", stopped, event(EvSoftswitchPressed()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_ErrorAdded", stopped, event(EvErrorAdded()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_ErrorRemoved", stopped, event(EvErrorRemoved()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_FirstErrorAdded", stopped, event(iEvFirstErrorAdded()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_LastErrorRemoved", stopped, event(iEvLastErrorRemoved()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_ReqState", stopped, event(iEvReqState()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_CurState", stopped, event(iEvCurState()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_Stop", stopped, event(EvStop()), {}, "Stopped", Outcome::Discarded},
    {"Stopped_NotifySystemState", stopped, notified(SystemStateReboot), {}, "Stopped", Outcome::Unconsumed},
    {"Stopped_RequestSystemState", stopped, requested(SystemStateReboot), {}, "Stopped", Outcome::Unconsumed},
    {"Stopped_PreparedForOff", stopped, event(EvPreparedForOff()), {}, "Stopped", Outcome::Unconsumed},
};
// clang-format on

// ErrorPresent's filter, the guards of its iEvReqState and iEvCurState reactions, for every
// state of the filter's table: as Container's rows bring it, as the leaf's own, and as
// PrepareForOff gives back a request and a notification it held.
std::vector<Row> filterRows() {
    // Each filter case gives five rows, all ending in ErrorPresent and all Handled: a state that
    // is held back still counts as consumed, so only the owner calls tell whether it passed.
    std::vector<Row> rows;
    for (const testcases::FilterCase& filtered : testcases::filterDuringError) {
        const auto state = static_cast<SystemState>(filtered.state);
        const std::string name = testcases::caseName(filtered);
        // A state that passes gives exactly one call and a blocked one gives none. Requests and
        // notifications share the same passes flag.
        const Calls request = filtered.passes ? Calls{requestSystemState(state)} : Calls{};
        const Calls notification = filtered.passes ? Calls{notifySystemState(state)} : Calls{};
        // Starts with ErrorPresent's entry calls because the entry runs before the released events
        // are handled. The request then precedes the notification, matching the order in which the
        // held row below sends them. For a passing state that is the entry calls,
        // requestSystemState and notifySystemState; for a blocked one just the entry calls.
        Calls released = errorPresentEntry;
        released.insert(released.end(), request.begin(), request.end());
        released.insert(released.end(), notification.begin(), notification.end());
        // Sends the public event while the error is present, so Container stores the state first
        // and the leaf then judges it.
        rows.push_back({"ErrorPresent_RequestSystemState_" + name, erroneous, requested(state), request,
                        "ErrorPresent", Outcome::Handled});
        rows.push_back({"ErrorPresent_NotifySystemState_" + name, erroneous, notified(state), notification,
                        "ErrorPresent", Outcome::Handled});
        // Here the state is stored during the setup and whatever that calls is dropped. The bare
        // internal event then has to reach the same verdict from the stored value alone.
        rows.push_back({"ErrorPresent_ReqState_Requested" + name, erroneous + Steps{requested(state)},
                        event(iEvReqState()), request, "ErrorPresent", Outcome::Handled});
        rows.push_back({"ErrorPresent_CurState_Notified" + name, erroneous + Steps{notified(state)},
                        event(iEvCurState()), notification, "ErrorPresent", Outcome::Handled});
        // Both events arrive while PrepareForOff is active and wait there. They are judged only
        // after EvPreparedForOff has led to ErrorPresent, so one event under test yields the entry
        // and both verdicts.
        rows.push_back({"PrepareForOff_PreparedForOff_Held" + name,
                        preparing + Steps{requested(state), notified(state)}, event(EvPreparedForOff()),
                        released, "ErrorPresent", Outcome::Handled});
    }
    return rows;
}

// Works on a copy, so handRows is left unchanged. Names must be unique across both lists, as
// GoogleTest does not accept two parameters of one suite with the same name.
std::vector<Row> allRows() {
    std::vector<Row> rows = handRows;
    const std::vector<Row> filtered = filterRows();
    rows.insert(rows.end(), filtered.begin(), filtered.end());
    return rows;
}

// Runs each row against a fresh fixture: the given steps, a clearing of calls and records, the one
// event, then the comparisons. The outcome is worked out from the trace records, not from the
// machine, so it takes in everything recorded since the clearing, including what happened to
// internal events posted or released by the event under test.
class TransitionTable : public ChartTest, public ::testing::WithParamInterface<Row> {
protected:
    // What the base reported for the event: a discard line, an unconsumed report, or neither.
    Outcome outcome() const {
        const bool discarded = !discardedEvents().empty();
        const bool unconsumed = !unconsumedEvents().empty();
        // Equal flags mean neither report or both. Neither is Handled; both fails the expectation,
        // and Handled is then returned only so that the test can go on to its end.
        if (discarded == unconsumed) {
            EXPECT_FALSE(discarded) << "both a discard line and an unconsumed report";
            return Outcome::Handled;
        }
        return discarded ? Outcome::Discarded : Outcome::Unconsumed;
    }
};

TEST_P(TransitionTable, EventGivesOwnerCallsLeafAndOutcome) {
    const Row& row = GetParam();
    for (const Step& step : row.given) {
        step(*mMachine);
    }
    // Both logs must be emptied here. The setup's owner calls would otherwise join those of the
    // event, and a discard line left from the setup would be taken for the event's own outcome.
    takeCalls();
    mRecords.clear();

    row.when(*mMachine);

    EXPECT_EQ(takeCalls(), row.calls);
    EXPECT_EQ(activeLeaf(), row.leaf);
    EXPECT_EQ(outcome(), row.outcome);
    // Ties the state names that appear in the trace to the module's list, so that a state renamed
    // or added on one side only shows up here.
    for (const std::string& state : statesAfterEvents()) {
        EXPECT_TRUE(records::isStateName(state))
            << state << " is not among the states of the module's records";
    }
}

// The row's name becomes the end of the test's name, which GoogleTest limits to letters, digits
// and underscores. This holds for the names built by caseName() as well.
INSTANTIATE_TEST_SUITE_P(Rows, TransitionTable, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& rowInfo) { return rowInfo.param.name; });

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
