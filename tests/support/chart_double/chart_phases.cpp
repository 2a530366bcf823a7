#include "chart_phases.h"

#include <ErrorFilter.h>

#include <sstream>

namespace tarn::dvcprx::dalt_mirel {

namespace {

using Kind = OwnerCall::Kind;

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
    if (mPhase != Phase::None && mPhase != Phase::Stopped) {
        fault("a machine started while the one before it had not stopped");
    }
    mPhase = Phase::NoErrorPresent;
    mExpected.clear();
    mAfterServiceRequest = false;
}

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
        if (!call.present) {
            return fault("setErrorPresent(false) without setErrorPresent(true) before it", &call);
        }
        return enterErrorPresent();
    case Kind::RequestEngineReboot:
        return fault("requestEngineReboot other than on leaving ErrorPresent", &call);
    case Kind::SignalSoftswitchToErrorService:
        return fault("signalSoftswitchToErrorService while no error is present", &call);
    default:
        return fault("a call that the chart does not make", &call);
    }
}

ChartPhases::Role ChartPhases::preparingForOff(const OwnerCall& call) {
    if (call.is(Kind::SetErrorPresent, true)) {
        return enterErrorPresent();
    }
    return fault("a call other than setErrorPresent(true) while preparing for off", &call);
}

ChartPhases::Role ChartPhases::errorPresent(const OwnerCall& call) {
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
        if (call.present) {
            return fault("setErrorPresent(true) twice in a row", &call);
        }
        mExpected = {Expect::EngineReboot, Expect::LastRequest, Expect::LastNotification};
        mPhase = Phase::NoErrorPresent;
        return Role::Exit;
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
    const Expect expect = mExpected.front();
    mExpected.erase(mExpected.begin());
    switch (expect) {
    case Expect::NotifySleep:
        if (call.is(Kind::NotifySystemState, SystemStateSleep)) {
            return Role::Entry;
        }
        return fault("setErrorPresent(true) not followed by notifySystemState(SystemStateSleep)", &call);
    case Expect::EngineReboot:
        if (call.is(Kind::RequestEngineReboot)) {
            return Role::Exit;
        }
        return fault("setErrorPresent(false) not followed by requestEngineReboot", &call);
    case Expect::LastRequest:
        if (call.is(Kind::RequestSystemState)) {
            return Role::Exit;
        }
        return fault("requestEngineReboot on leaving ErrorPresent not followed by requestSystemState", &call);
    case Expect::LastNotification:
        if (call.is(Kind::NotifySystemState)) {
            return Role::Exit;
        }
        return fault("requestSystemState on leaving ErrorPresent not followed by notifySystemState", &call);
    }
    return fault("an unknown expectation", &call);
}

ChartPhases::Role ChartPhases::enterErrorPresent() {
    mExpected = {Expect::NotifySleep};
    mPhase = Phase::ErrorPresent;
    return Role::Entry;
}

ChartPhases::Role ChartPhases::fault(const std::string& what, const OwnerCall* call) {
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
