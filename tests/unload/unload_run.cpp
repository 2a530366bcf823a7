// One unload of the module library, done one of the ways a host might try it, so that what each
// way does can be counted over many runs (unload_runs.cmake):
//
//   errorhandler-unload-run WAY [MODULE LIBRARY]
//
//   queued     the platform lets go of the module's objects, stop and disconnect are called, and
//              when confirmDisconnectModule arrives 1000 client requests are queued behind the
//              disconnect's task and the library is unloaded at once
//   confirmed  the same, with nothing queued behind the disconnect
//   held       stop and disconnect run to the end, and the library is unloaded while the
//              platform still holds the module's objects
//   idle       stop and disconnect run to the end, the platform lets go, the runtime is idle,
//              and then the library is unloaded
//
// Prints "unloaded" once the library is gone and exits 0 if the process comes to its end; 2 for
// a library that cannot be loaded or a way it does not know.
#include <IErrorHandler.h>
#include <ModuleEntry.h>
#include <RecordingClient.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/KeepUntilExit.h>
#include <tarn/hostkit/Lifecycle.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace tarn;

constexpr int kQueuedRequests = 1000;

// Told on the module's thread, from inside the disconnect step's task.
class DisconnectWait {
public:
    void confirmed() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mConfirmed = true;
        mChanged.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mConfirmed; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mConfirmed = false;
};

void platformLetsGo() {
    dvcprx::dalt_mirel::resetConnector();
    iface::welt::reset();
}

} // namespace

int main(int argc, char** argv) {
    const std::string way = argc > 1 ? argv[1] : "";
    if (way != "queued" && way != "confirmed" && way != "held" && way != "idle") {
        std::fprintf(stderr, "usage: errorhandler-unload-run queued|confirmed|held|idle [MODULE LIBRARY]\n");
        return 2;
    }
    std::string error;
    auto library =
        hostkit::ModuleLibrary::load(argc > 2 ? argv[2] : hostkit::ModuleLibrary::besideProgram(), error);
    if (library == nullptr) {
        std::fprintf(stderr, "errorhandler-unload-run: %s\n", error.c_str());
        return 2;
    }
    iface::vusk::IModule& module = *library->getModule(dvcprx::dalt_mirel::kModuleName);
    hostkit::bringUp(module);
    // The server is the module's object: once the library is gone it must never be released.
    const auto server = dvcprx::dalt_mirel::heldErrorHandler();
    hostkit::keepUntilExit(server);
    // A client that hears everything and keeps nothing.
    server->setClient(std::make_shared<calls::RecordingClient>(calls::CallSink()));

    // Posted from inside the disconnect's task, the requests are sure to wait behind it.
    DisconnectWait disconnect;
    const int queued = way == "queued" ? kQueuedRequests : 0;
    iface::vusk::setConfirmationListener([&](iface::vusk::Module&, iface::vusk::Confirmation confirmation) {
        if (confirmation != iface::vusk::Confirmation::DisconnectModule) {
            return;
        }
        for (int request = 0; request < queued; ++request) {
            server->requestSystemState(dvcprx::dalt_mirel::SystemStateReboot);
        }
        disconnect.confirmed();
    });

    if (way == "held" || way == "idle") {
        hostkit::bringDown(module);
        if (way == "idle") {
            platformLetsGo();
        }
    } else {
        hostkit::take(module, hostkit::kStopModule);
        iface::ao::waitUntilIdle();
        platformLetsGo();
        hostkit::take(module, hostkit::kDisconnectModule);
        disconnect.wait();
    }
    library.reset();
    std::puts("unloaded");
    std::fflush(stdout);
    return 0;
}
