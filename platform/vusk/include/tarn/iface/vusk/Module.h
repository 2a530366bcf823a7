// The module host library's module base class and registry.
//
// A module library holds one static object derived from Module. Its constructor enters the
// module in the registry under its name, so that the library's export can find it with
// GetModule; its destructor, at unload, takes it out again. The module implements the five
// steps it takes part in and confirms each one when its work is done.
#pragma once

#include "IModule.h"

#include <tarn/iface/Export.h>

#include <string>

#if defined(TARN_BUILDING_VUSK)
#define TARN_VUSK_API TARN_EXPORT
#else
#define TARN_VUSK_API TARN_IMPORT
#endif

namespace tarn::iface::vusk {

class TARN_VUSK_API Module : public IModule {
public:
    explicit Module(const std::string& name);
    ~Module() override;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void infraRegisterModule() override;
    void recoverInternalModule() override;
    void recoverSynchronizeModule() override;
    void recoverCleanupModule() override;
    void startupExternalModule() override;
    void prepareModule() override;
    void startModule() override;
    void infraStopModule() override;
    void terminateModule() override;

    void confirmInitModule();
    void confirmRegisterModule();
    void confirmConnectModule();
    void confirmStopModule();
    void confirmDisconnectModule();

    const std::string& name() const;

    // The module registered under name, or null when there is none.
    static IModule* GetModule(const std::string& name);

private:
    std::string mName;
};

} // namespace tarn::iface::vusk
