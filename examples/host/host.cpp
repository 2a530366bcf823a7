// A host of the error-handler module in one file: loads the library by its file name, finds the
// module through GetVuskModule, drives its lifecycle, plays a client that prints what it hears
// and feeds one error through the error service. Exits 0 once the client has heard the error
// come and go, 1 if a step or a notification does not arrive.
//
//   host [MODULE LIBRARY]    (default: Dalt_Mirel2.errorhandler.dll / .so, by file name)
#include <IErrorHandler.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
namespace vusk = tarn::iface::vusk;
namespace welt = tarn::iface::welt;

// What the module and the platform tell the host, one line each, as they arrive on the
// module's thread; the host waits for the line it expects next.
class Mailbox {
public:
    void put(const std::string& line) {
        std::printf("  heard: %s\n", line.c_str());
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
        mArrived.notify_all();
    }
    bool waitFor(const std::string& line) {
        std::unique_lock<std::mutex> lock(mMutex);
        const auto seen = [&] {
            while (!mLines.empty()) {
                const bool match = mLines.front() == line;
                mLines.pop_front();
                if (match)
                    return true;
            }
            return false;
        };
        if (mArrived.wait_for(lock, std::chrono::seconds(10), seen))
            return true;
        std::printf("host: no \"%s\" within 10 s\n", line.c_str());
        return false;
    }

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::deque<std::string> mLines;
};

Mailbox mailbox;

class Client : public IErrorHandlerClient {
public:
    void softswitchUnconsumed() override { mailbox.put("softswitchUnconsumed"); }
    void prepareForOff() override { mailbox.put("prepareForOff"); }
    void setErrorPresent(bool present) override {
        mailbox.put(present ? "setErrorPresent true" : "setErrorPresent false");
    }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        mailbox.put("notifyDeviceState " + std::to_string(first) + " " + std::to_string(second));
    }
    void notifySystemState(SystemState state) override {
        mailbox.put("notifySystemState " + std::to_string(state));
    }
};

using GetVuskModule = vusk::IModule* (*)(const std::string&);

#if defined(_WIN32)
void* open(const char* path) {
    return reinterpret_cast<void*>(LoadLibraryA(path));
}
void* find(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void close(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
const char* const kModuleFile = "Dalt_Mirel2.errorhandler.dll";
#else
void* open(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
void* find(void* library, const char* name) {
    return dlsym(library, name);
}
void close(void* library) {
    dlclose(library);
}
const char* const kModuleFile = "Dalt_Mirel2.errorhandler.so";
#endif

welt::Error countedError() {
    welt::Error error;
    error.setType(welt::ErrorType{2}); // the type the module counts
    error.setCode("4711");
    error.setMri("/engine/fuser");
    return error;
}

// Each step and the notifications it leads to, in order; false at the first that does not come.
bool run(vusk::IModule& module) {
    const auto step = [&](const char* name, void (vusk::IModule::*call)(), const char* confirmation) {
        std::printf("host: %s\n", name);
        (module.*call)();
        return mailbox.waitFor(confirmation);
    };
    if (!step("initModule", &vusk::IModule::initModule, "confirmInitModule") ||
        !step("registerModule", &vusk::IModule::registerModule, "confirmRegisterModule") ||
        !step("connectModule", &vusk::IModule::connectModule, "confirmConnectModule"))
        return false;
    const std::shared_ptr<IErrorHandler> server = IConnector::getConnector()->getErrorHandler();
    server->setClient(std::make_shared<Client>());
    std::printf("host: the error service reports an error of type 2\n");
    welt::setErrors(welt::SetId::Primary, {countedError()});
    if (!mailbox.waitFor("prepareForOff"))
        return false;
    server->preparedForOff();
    if (!mailbox.waitFor("setErrorPresent true"))
        return false;
    std::printf("host: the error goes\n");
    welt::setErrors(welt::SetId::Primary, {});
    if (!mailbox.waitFor("setErrorPresent false"))
        return false;
    return step("stopModule", &vusk::IModule::stopModule, "confirmStopModule") &&
           step("disconnectModule", &vusk::IModule::disconnectModule, "confirmDisconnectModule");
}

} // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : kModuleFile;
    void* library = open(path);
    if (library == nullptr) {
        std::printf("host: cannot load %s\n", path);
        return 1;
    }
    // The export's address goes through an integer, which keeps the conversion defined.
    const auto entry = reinterpret_cast<GetVuskModule>( // NOLINT(performance-no-int-to-ptr)
        reinterpret_cast<std::uintptr_t>(find(library, "GetVuskModule")));
    vusk::IModule* module = entry != nullptr ? entry("DALT_ErrorHandler Module") : nullptr;
    if (module == nullptr) {
        std::printf("host: %s has no module \"DALT_ErrorHandler Module\"\n", path);
        close(library);
        return 1;
    }
    vusk::setConfirmationListener([](vusk::Module&, vusk::Confirmation confirmation) {
        mailbox.put(vusk::confirmationName(confirmation));
    });
    const bool done = run(*module);
    // A confirmation is heard while its task is still running the module's code; the library
    // may go only once the module's thread has nothing left to do.
    tarn::iface::ao::waitUntilIdle();
    // The platform lets go of everything the module handed it before the library goes.
    vusk::setConfirmationListener({});
    welt::reset();
    resetConnector();
    close(library);
    std::printf("host: %s\n", done ? "done" : "failed");
    return done ? 0 : 1;
}
