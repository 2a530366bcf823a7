// What the controller-state service tells the error handler. The handler hands one to the
// service when it connects; every operation posts a task and returns.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/IReference.h>

#include <cstdint>

namespace tarn::dvcprx::dalt_mirel {

class IControllerStateClient : public tarn::iface::IReference {
public:
    virtual void raiseControllerError(int code) = 0;
    virtual void notifyDeviceState(std::int32_t first, std::int32_t second) = 0;
    virtual void notifySystemState(SystemState state) = 0;
};

} // namespace tarn::dvcprx::dalt_mirel
