// A recording stand-in for the error handler, the statechart's owner.
//
// The chart double compiles errorstate.cpp against this class (seam/errorstate_owner.h), so the
// chart's reactions call it in place of the real handler. Each call is kept as an OwnerCall, in
// order, in a log that a test may hold beyond the owner's life. A silent owner keeps nothing,
// so that timing the chart measures the chart alone.
//
// The client notifications the chart makes are the recording client's; the owner's own
// operations are its members here, and ChartPhases says where each may come.
#pragma once

#include "owner_call.h"

#include <RecordingClient.h>

#include <memory>

namespace tarn::dvcprx::dalt_mirel {

class RecordingOwner final : public tarn::calls::RecordingClient {
public:
    enum class Mode { Recording, Silent };

    explicit RecordingOwner(Mode mode = Mode::Recording)
        : RecordingOwner(mode, std::make_shared<CallLog>()) {}

    void requestSystemState(SystemState state) { record(tarn::calls::call::requestSystemState, state); }
    void requestEngineReboot() { record(tarn::calls::call::requestEngineReboot); }
    void signalSoftswitchToErrorService() { record(tarn::calls::call::signalSoftswitchToErrorService); }

    // The calls so far; a test may keep the log when it lets go of the owner.
    const std::shared_ptr<CallLog>& calls() const { return mCalls; }

private:
    RecordingOwner(Mode mode, std::shared_ptr<CallLog> log)
        : RecordingClient(sinkFor(mode, log)), mCalls(std::move(log)) {}

    static tarn::calls::CallSink sinkFor(Mode mode, const std::shared_ptr<CallLog>& log) {
        if (mode == Mode::Silent) {
            return {};
        }
        return [log](const OwnerCall& call) { log->push_back(call); };
    }

    std::shared_ptr<CallLog> mCalls;
};

} // namespace tarn::dvcprx::dalt_mirel
