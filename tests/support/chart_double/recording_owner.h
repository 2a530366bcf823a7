// A recording stand-in for the error handler, the statechart's owner.
//
// The chart double compiles errorstate.cpp against this class (seam/errorstate_owner.h), so the
// chart's reactions call it in place of the real handler. Each call is kept as an OwnerCall, in
// order, in a log that a test may hold beyond the owner's life. A silent owner keeps nothing,
// so that timing the chart measures the chart alone.
//
// A new owner operation is a Kind, its ownerCall function and its text (owner_call.h), its
// member here, and where ChartPhases lets it come.
#pragma once

#include "owner_call.h"

#include <memory>

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandler {
public:
    enum class Mode { Recording, Silent };

    explicit ErrorHandler(Mode mode = Mode::Recording) : mMode(mode) {}

    void softswitchUnconsumed() { record(ownerCall::softswitchUnconsumed()); }
    void prepareForOff() { record(ownerCall::prepareForOff()); }
    void setErrorPresent(bool present) { record(ownerCall::setErrorPresent(present)); }
    void notifySystemState(SystemState state) { record(ownerCall::notifySystemState(state)); }
    void requestSystemState(SystemState state) { record(ownerCall::requestSystemState(state)); }
    void requestEngineReboot() { record(ownerCall::requestEngineReboot()); }
    void signalSoftswitchToErrorService() { record(ownerCall::signalSoftswitchToErrorService()); }

    // The calls so far; a test may keep the log when it lets go of the owner.
    const std::shared_ptr<CallLog>& calls() const { return mCalls; }

private:
    void record(const OwnerCall& call) {
        if (mMode == Mode::Recording) {
            mCalls->push_back(call);
        }
    }

    Mode mMode;
    std::shared_ptr<CallLog> mCalls = std::make_shared<CallLog>();
};

} // namespace tarn::dvcprx::dalt_mirel
