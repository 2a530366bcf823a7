// A recording owner for the statechart fuzzer.
//
// errorstate.cpp includes <errorstate_owner.h>; the chart fuzzer puts this folder first on its
// include path, so the chart is compiled against this ErrorHandler instead of the real one.
// Every operation the chart may call appends one OwnerCall, and nothing else happens, so the
// fuzzer can judge the whole sequence of owner calls an event sequence produced.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <vector>

namespace tarn::dvcprx::dalt_mirel {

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
};

class ErrorHandler {
public:
    void softswitchUnconsumed() { mCalls.push_back({OwnerCall::Kind::SoftswitchUnconsumed}); }
    void prepareForOff() { mCalls.push_back({OwnerCall::Kind::PrepareForOff}); }
    void setErrorPresent(bool present) { mCalls.push_back({OwnerCall::Kind::SetErrorPresent, present}); }
    void notifySystemState(SystemState state) {
        mCalls.push_back({OwnerCall::Kind::NotifySystemState, false, state});
    }
    void requestSystemState(SystemState state) {
        mCalls.push_back({OwnerCall::Kind::RequestSystemState, false, state});
    }
    void requestEngineReboot() { mCalls.push_back({OwnerCall::Kind::RequestEngineReboot}); }
    void signalSoftswitchToErrorService() {
        mCalls.push_back({OwnerCall::Kind::SignalSoftswitchToErrorService});
    }

    const std::vector<OwnerCall>& calls() const { return mCalls; }

private:
    std::vector<OwnerCall> mCalls;
};

} // namespace tarn::dvcprx::dalt_mirel
