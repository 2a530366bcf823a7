// The module library loaded into the platform stand-ins and brought up to a connected handler,
// for the tests that call it from many threads at once.
//
// Like a host, the harness loads the library (the tests do not link it), so that the module's
// own lifecycle brings the handler up. Each start loads the library afresh.
#pragma once

#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/vusk/IModule.h>

#include <cstddef>
#include <memory>

namespace tarn::stress {

class LoadedModule {
public:
    // Every post to the module's active object passes the interceptor, where there is one.
    explicit LoadedModule(hostkit::PostInterceptor interceptor = {});

    // Loads the library, takes init, register and connect, and picks up the server and the
    // controller-state client that the module handed to the connector. A missing one fails the
    // test (use ASSERT_NO_FATAL_FAILURE).
    void start();

    // Unloads the library once the module is idle. The connector lets go of what it held; the
    // server and the controller-state client are kept until exit, since the handler outlives the
    // library by design.
    void finish();

    bool loaded() const { return mModule != nullptr; }
    iface::vusk::IModule& module() const { return *mModule; }
    const std::shared_ptr<dvcprx::dalt_mirel::IErrorHandler>& server() const { return mServer; }
    dvcprx::dalt_mirel::IControllerStateClient& controller() const { return *mController; }

    // The active object that the last load created.
    std::weak_ptr<hostkit::WatchedObject> activeObject() const { return mActiveObjects.lastCreated(); }
    // How many active objects the module created so far: one at each load.
    std::size_t activeObjectsCreated() const { return mActiveObjects.createdNames().size(); }

private:
    hostkit::ActiveObjectWatch mActiveObjects;
    std::unique_ptr<hostkit::ModuleLibrary> mLibrary;
    iface::vusk::IModule* mModule = nullptr;
    std::shared_ptr<dvcprx::dalt_mirel::IErrorHandler> mServer;
    std::shared_ptr<dvcprx::dalt_mirel::IControllerStateClient> mController;
};

} // namespace tarn::stress
