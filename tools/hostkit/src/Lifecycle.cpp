/*
 * Drives a module through its lifecycle by calling its operations in a fixed order, and returns
 * from start and shutdown only after waiting for the active objects to go idle.
 */
#include <tarn/hostkit/Lifecycle.h>

#include <tarn/iface/ao/ActiveObjectHost.h>

namespace tarn::hostkit {

void take(iface::vusk::IModule& module, const Step& step) {
    (module.*step.operation)();
}

void bringUp(iface::vusk::IModule& module) {
    for (const Step& step : {kInitModule, kRegisterModule, kConnectModule}) {
        take(module, step);
    }
    iface::ao::waitUntilIdle();
}

void bringDown(iface::vusk::IModule& module) {
    take(module, kStopModule);
    take(module, kDisconnectModule);
    iface::ao::waitUntilIdle();
}

} // namespace tarn::hostkit
