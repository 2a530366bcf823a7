/*
 * Judges a statechart's calls on its owner one at a time, by a small state machine that mirrors
 * the chart's phases. Each call goes through next(), which first checks it against the rest of an
 * entry or exit under way and otherwise hands it to the rule for the current phase. The first call
 * of an entry or exit queues those that must follow and switches the phase at once. A call out of
 * place is kept as text and judging goes on, so one run can collect several faults. started() and
 * stopped() must bracket each machine's calls.
 */
#include "chart_phases.h"

#include "error_present_calls.h"

#include <ErrorFilter.h>

#include <sstream>

namespace tarn::dvcprx::dalt_mirel {

namespace {

using Kind = OwnerCall::Kind;
using Role = ChartPhases::Role;

const CallLog& entryActions() {
    static const CallLog calls = errorEntry();
    return calls;
}

// The states that the exit carries are the stored ones, which the driver judges.
const CallLog& exitActions() {
    static const CallLog calls = errorExit(SystemStateSleep, SystemStateSleep);
    return calls;
}

// An entry's calls carry fixed values; an exit's are fixed but for the system state.
bool fits(const OwnerCall& call, const OwnerCall& expected, Role role) {
    if (role == Role::Entry) {
        return call == expected;
    }
    // The expected call is copied with the actual state put in, so that the state alone is
    // ignored: requestSystemState(SystemStateReboot) fits an expected
    // requestSystemState(SystemStateSleep), but notifySystemState(SystemStateSleep) does not.
    OwnerCall anyState = expected;
    anyState.state = call.state;
    return call == anyState;
}

std::string shown(const OwnerCall& call) {
    std::ostringstream text;
    text << call;
    return text.str();
}

// The call's target and name, without what it carries: "controller requestSystemState".
std::string nameOf(const OwnerCall& call) {
    const std::string text = shown(call);
    // The second space ends the name. A text with fewer than two spaces comes back whole, since
    // the search then gives npos.
    return text.substr(0, text.find(' ', text.find(' ') + 1));
}

} // namespace

const char* nameOf(Phase phase) {
    switch (phase) {
    case Phase::None:
        return "none";
    case Phase::NoErrorPresent:
        return "NoErrorPresent";
    case Phase::PrepareForOff:
        return "PrepareForOff";
    case Phase::ErrorPresent:
        return "ErrorPresent";
    case Phase::Stopped:
        return "Stopped";
    }
    return "unknown phase";
}

void ChartPhases::started() {
    // A start without a stop before it is noted, yet judging still begins afresh. The faults and
    // the call count carry over from machine to machine.
    if (mPhase != Phase::None && mPhase != Phase::Stopped) {
        fault("a machine started while the one before it had not stopped");
    }
    mPhase = Phase::NoErrorPresent;
    mExpected.clear();
    mAfterServiceRequest = false;
}

// Stopping halfway through an entry records two faults, as the phase is already ErrorPresent by
// then; halfway through an exit it records one, as the phase is already NoErrorPresent.
void ChartPhases::stopped() {
    if (!mExpected.empty()) {
        fault("the machine stopped amid ErrorPresent's entry or exit actions");
    }
    if (mPhase == Phase::ErrorPresent) {
        fault("the machine stopped with the owner left believing an error is present");
    }
    mPhase = Phase::Stopped;
    mExpected.clear();
    mAfterServiceRequest = false;
}

ChartPhases::Role ChartPhases::next(const OwnerCall& call) {
    ++mCount;
    const bool afterServiceRequest = mAfterServiceRequest;
    // Taken and cleared before the call is judged, so that a service request permits prepareForOff
    // as the very next call and no later.
    mAfterServiceRequest = false;
    if (!mExpected.empty()) {
        return expected(call);
    }
    switch (mPhase) {
    case Phase::None:
        return fault("an owner call before the machine started", &call);
    case Phase::NoErrorPresent:
        return noErrorPresent(call, afterServiceRequest);
    case Phase::PrepareForOff:
        return preparingForOff(call);
    case Phase::ErrorPresent:
        return errorPresent(call);
    case Phase::Stopped:
        return fault("a stopped machine called its owner", &call);
    }
    return fault("an owner call in no known phase", &call);
}

ChartPhases::Role ChartPhases::noErrorPresent(const OwnerCall& call, bool afterServiceRequest) {
    if (call == entryActions().front()) {
        return begin(call, entryActions(), Role::Entry, Phase::ErrorPresent);
    }
    switch (call.kind) {
    case Kind::SoftswitchUnconsumed:
        return Role::Softswitch;
    case Kind::RequestSystemState:
        if (call.state == SystemStateService) {
            mAfterServiceRequest = true;
            return Role::ServiceRequest;
        }
        return Role::Relayed;
    case Kind::NotifySystemState:
        return Role::Relayed;
    case Kind::PrepareForOff:
        if (!afterServiceRequest) {
            return fault("prepareForOff not directly after requestSystemState(SystemStateService)", &call);
        }
        mPhase = Phase::PrepareForOff;
        return Role::PrepareForOff;
    case Kind::SetErrorPresent:
        return fault(call.present ? "setErrorPresent(true) other than in ErrorPresent's entry"
                                  : "setErrorPresent(false) without setErrorPresent(true) before it",
                     &call);
    case Kind::RequestEngineReboot:
        return fault("requestEngineReboot other than on leaving ErrorPresent", &call);
    case Kind::SignalSoftswitchToErrorService:
        return fault("signalSoftswitchToErrorService while no error is present", &call);
    default:
        return fault("a call that the chart does not make", &call);
    }
}

ChartPhases::Role ChartPhases::preparingForOff(const OwnerCall& call) {
    if (call == entryActions().front()) {
        return begin(call, entryActions(), Role::Entry, Phase::ErrorPresent);
    }
    return fault("a call other than ErrorPresent's entry while preparing for off", &call);
}

ChartPhases::Role ChartPhases::errorPresent(const OwnerCall& call) {
    // setErrorPresent(false) begins the exit and moves the phase to NoErrorPresent right away; the
    // three calls still due are held in mExpected, which next() consults before the phase.
    if (fits(call, exitActions().front(), Role::Exit)) {
        return begin(call, exitActions(), Role::Exit, Phase::NoErrorPresent);
    }
    switch (call.kind) {
    case Kind::SignalSoftswitchToErrorService:
        return Role::Softswitch;
    case Kind::RequestSystemState:
    case Kind::NotifySystemState:
        if (!promises::passesDuringError(call.state)) {
            return fault("a system state that waits for the error's end passed while an error is present",
                         &call);
        }
        return Role::Relayed;
    case Kind::SetErrorPresent:
        return fault(call.present ? "setErrorPresent(true) twice in a row"
                                  : "setErrorPresent(false) other than in ErrorPresent's exit",
                     &call);
    case Kind::SoftswitchUnconsumed:
        return fault("softswitchUnconsumed while an error is present", &call);
    case Kind::PrepareForOff:
        return fault("prepareForOff while an error is present", &call);
    case Kind::RequestEngineReboot:
        return fault("requestEngineReboot other than on leaving ErrorPresent", &call);
    default:
        return fault("a call that the chart does not make", &call);
    }
}

ChartPhases::Role ChartPhases::expected(const OwnerCall& call) {
    // Copied, because the erase destroys the element that front() refers to.
    const OwnerCall want = mExpected.front();
    mExpected.erase(mExpected.begin());
    if (fits(call, want, mExpectedRole)) {
        mLast = call;
        return mExpectedRole;
    }
    const bool entry = mExpectedRole == Role::Entry;
    // An entry's message shows the whole wanted call, an exit's only its target and name, since
    // the state is not checked there.
    return fault(std::string(entry ? "ErrorPresent's entry: " : "ErrorPresent's exit: ") + shown(mLast) +
                     " not followed by " + (entry ? shown(want) : nameOf(want)),
                 &call);
}

ChartPhases::Role ChartPhases::begin(const OwnerCall& call, const CallLog& calls, Role role, Phase phase) {
    // The first call has already come, so the queue starts from the second: one call for the
    // entry, three for the exit. The sequence passed in must not be empty.
    mExpected.assign(calls.begin() + 1, calls.end());
    mExpectedRole = role;
    mLast = call;
    mPhase = phase;
    return role;
}

ChartPhases::Role ChartPhases::fault(const std::string& what, const OwnerCall* call) {
    // mCount already includes the call being judged, so a fault on the third call reads "(owner
    // call 3: ...)", while one found at a start or stop after three calls reads "(after owner call
    // 3)".
    std::string text = what + (call ? " (owner call " : " (after owner call ") + std::to_string(mCount);
    if (call) {
        std::ostringstream shown;
        shown << *call;
        text += ": " + shown.str();
    }
    mFaults.push_back(text + ")");
    // One fault is enough for a broken entry or exit; its remaining calls are judged afresh.
    mExpected.clear();
    return Role::Fault;
}

} // namespace tarn::dvcprx::dalt_mirel
