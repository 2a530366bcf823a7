// The error handler's server interface: how its client talks to it. The handler hands one to
// the connector when it registers; every operation posts a task and returns.
#pragma once

#include "IErrorHandlerClient.h"

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/IReference.h>

#include <memory>

namespace tarn::dvcprx::dalt_mirel {

class IErrorHandler : public tarn::iface::IReference {
public:
    virtual void setClient(std::shared_ptr<IErrorHandlerClient> client) = 0;
    virtual void softswitchPressed() = 0;
    virtual void raiseControllerError(int code) = 0;
    virtual void clearControllerError(int code) = 0;
    virtual void preparedForOff() = 0;
    virtual void requestSystemState(SystemState state) = 0;
};

} // namespace tarn::dvcprx::dalt_mirel
