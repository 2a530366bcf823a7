// The error handler's client as the simulator plays it: it records every notification it
// receives as a "< client ..." line and does nothing else.
#pragma once

#include "Recorder.h"

#include <IErrorHandlerClient.h>

namespace tarn::sim {

class SimulatedClient : public dvcprx::dalt_mirel::IErrorHandlerClient {
public:
    explicit SimulatedClient(Recorder& recorder);

    void softswitchUnconsumed() override;
    void prepareForOff() override;
    void setErrorPresent(bool present) override;
    void notifyDeviceState(std::int32_t first, std::int32_t second) override;
    void notifySystemState(dvcprx::dalt_mirel::SystemState state) override;

private:
    Recorder& mRecorder;
};

} // namespace tarn::sim
