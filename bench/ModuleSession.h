// The module as a host runs it: the library Dalt_Mirel2.errorhandler loaded from beside the
// benchmark, taken through init, register and connect on the platform's stand-ins in their
// default behaviour, with a client registered through the connector's server. The session
// also hands out the module's active object, on which the floor's tasks run (Floor.h).
//
// The benchmarks see the module from outside only: they call the server and report error lists
// through the error service, and they count what arrives at the far end, the controller-state
// service's system-state requests (through the connector's call observer) and the client's
// system-state notifications. The client answers prepareForOff with preparedForOff at once.
#pragma once

#include "BenchSupport.h"

#include <IErrorHandler.h>

#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/ao/IActiveObject.h>
#include <tarn/iface/vusk/IModule.h>

#include <memory>
#include <string>

namespace tarn::bench {

class ModuleSession {
public:
    // Every call the client has received, one counter per kind.
    struct ClientCalls {
        Progress softswitchUnconsumed;
        Progress prepareForOff;
        Progress errorPresent; // setErrorPresent(true)
        Progress errorGone;    // setErrorPresent(false)
        Progress deviceStates;
        Progress notifications; // notifySystemState
    };

    // Loads and starts the module on first use; false (with a reason) if that failed.
    static bool start(std::string& error);
    // The calling thread pinned as the poster, every trace line discarded, no level enabled and
    // the module started; false (with a reason) if that failed.
    static bool startQuietly(std::string& error);
    static ModuleSession& instance();
    // Stops and disconnects the module.
    static void finish();

    dvcprx::dalt_mirel::IErrorHandler& server() { return *mServer; }
    // The module's active object, as the runtime created it for the module.
    iface::ao::IActiveObject& activeObject() { return *mActiveObject; }
    const std::shared_ptr<iface::ao::IActiveObject>& sharedActiveObject() const { return mActiveObject; }
    const Progress& requestsArrived() const;
    const Progress& notificationsArrived() const;
    const ClientCalls& clientCalls() const;

    // The first error set reports a list with one error of the counted type, or an empty list.
    void reportError();
    void reportNoError();

    // Until every task of the module has run.
    static void waitUntilQuiet();

private:
    class Client;

    ModuleSession() = default;
    bool load(std::string& error);

    std::unique_ptr<hostkit::ModuleLibrary> mLibrary;
    iface::vusk::IModule* mModule = nullptr;
    std::shared_ptr<iface::ao::IActiveObject> mActiveObject;
    std::shared_ptr<dvcprx::dalt_mirel::IErrorHandler> mServer;
    std::shared_ptr<Client> mClient;
};

} // namespace tarn::bench
