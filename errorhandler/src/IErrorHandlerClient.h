// What the error handler tells its client: implemented by the registered client, and by the
// error handler itself, which forwards each notification to that client from a task.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/IReference.h>

#include <cstdint>

namespace tarn::dvcprx::dalt_mirel {

class IErrorHandlerClient : public tarn::iface::IReference {
public:
    virtual void softswitchUnconsumed() = 0;
    virtual void prepareForOff() = 0;
    virtual void setErrorPresent(bool present) = 0;
    virtual void notifyDeviceState(std::int32_t first, std::int32_t second) = 0;
    virtual void notifySystemState(SystemState state) = 0;
};

} // namespace tarn::dvcprx::dalt_mirel
