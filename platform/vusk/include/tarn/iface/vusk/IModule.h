// A module as the module host drives it: the lifecycle table, called by the host in order.
// Each operation only starts its step; the module confirms the step later (Module.h).
#pragma once

namespace tarn::iface::vusk {

class IModule {
public:
    virtual ~IModule() = default;
    virtual void initModule() = 0;
    virtual void infraRegisterModule() = 0;
    virtual void registerModule() = 0;
    virtual void connectModule() = 0;
    virtual void recoverInternalModule() = 0;
    virtual void recoverSynchronizeModule() = 0;
    virtual void recoverCleanupModule() = 0;
    virtual void startupExternalModule() = 0;
    virtual void prepareModule() = 0;
    virtual void startModule() = 0;
    virtual void stopModule() = 0;
    virtual void infraStopModule() = 0;
    virtual void disconnectModule() = 0;
    virtual void terminateModule() = 0;
};

} // namespace tarn::iface::vusk
