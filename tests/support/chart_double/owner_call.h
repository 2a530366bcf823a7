// One call of the statechart on its owner, as a value: what the recording owner keeps, what a
// test expects, and what the phase checker judges.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

// One call of the chart on its owner, with the argument it carried.
struct OwnerCall {
    enum class Kind {
        SoftswitchUnconsumed,
        PrepareForOff,
        SetErrorPresent,
        NotifySystemState,
        RequestSystemState,
        RequestEngineReboot,
        SignalSoftswitchToErrorService,
    };
    Kind kind;
    bool present = false;              // SetErrorPresent
    SystemState state = SystemState{}; // NotifySystemState, RequestSystemState

    bool is(Kind other) const { return kind == other; }
    bool is(Kind other, SystemState argument) const { return kind == other && state == argument; }
    bool is(Kind other, bool argument) const { return kind == other && present == argument; }
};

inline bool operator==(const OwnerCall& a, const OwnerCall& b) {
    return a.kind == b.kind && a.present == b.present && a.state == b.state;
}
inline bool operator!=(const OwnerCall& a, const OwnerCall& b) {
    return !(a == b);
}

using CallLog = std::vector<OwnerCall>;

namespace ownerCall {

inline OwnerCall softswitchUnconsumed() {
    return {OwnerCall::Kind::SoftswitchUnconsumed};
}
inline OwnerCall prepareForOff() {
    return {OwnerCall::Kind::PrepareForOff};
}
inline OwnerCall setErrorPresent(bool present) {
    return {OwnerCall::Kind::SetErrorPresent, present};
}
inline OwnerCall notifySystemState(SystemState state) {
    return {OwnerCall::Kind::NotifySystemState, false, state};
}
inline OwnerCall requestSystemState(SystemState state) {
    return {OwnerCall::Kind::RequestSystemState, false, state};
}
inline OwnerCall requestEngineReboot() {
    return {OwnerCall::Kind::RequestEngineReboot};
}
inline OwnerCall signalSoftswitchToErrorService() {
    return {OwnerCall::Kind::SignalSoftswitchToErrorService};
}

} // namespace ownerCall

// The call as it reads in the chart: "setErrorPresent(true)", "requestSystemState(12)".
inline std::string toString(const OwnerCall& call) {
    switch (call.kind) {
    case OwnerCall::Kind::SoftswitchUnconsumed:
        return "softswitchUnconsumed()";
    case OwnerCall::Kind::PrepareForOff:
        return "prepareForOff()";
    case OwnerCall::Kind::SetErrorPresent:
        return std::string("setErrorPresent(") + (call.present ? "true" : "false") + ")";
    case OwnerCall::Kind::NotifySystemState:
        return "notifySystemState(" + std::to_string(call.state) + ")";
    case OwnerCall::Kind::RequestSystemState:
        return "requestSystemState(" + std::to_string(call.state) + ")";
    case OwnerCall::Kind::RequestEngineReboot:
        return "requestEngineReboot()";
    case OwnerCall::Kind::SignalSoftswitchToErrorService:
        return "signalSoftswitchToErrorService()";
    }
    return "unknown owner call";
}

inline std::ostream& operator<<(std::ostream& out, const OwnerCall& call) {
    return out << toString(call);
}

} // namespace tarn::dvcprx::dalt_mirel
