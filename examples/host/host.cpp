// A host of the error-handler module in one file: loads the library by its file name, finds the
// module through GetVuskModule, drives its lifecycle, plays a client that prints what it hears
// and feeds one error through the error service. Exits 0 once the client has heard the error
// come and go, 1 if the library cannot be loaded or a step or a notification does not arrive.
//
// It keeps the order of calls that the module asks of a host: the client registers between
// the confirmations of registerModule and connectModule, so that it hears every notification of
// a connected module. It never unloads the library: the platform keeps the module's objects and
// the module's thread runs its code until the process ends.
//
//   host [MODULE LIBRARY]    (default: Dalt_Mirel2.errorhandler.dll / .so, by file name)
#include <IErrorHandler.h>
#include <ModuleEntry.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdint>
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

#if defined(_WIN32)
// The loader's reason for the last failure, as the system words it.
std::string loaderError() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason(text != nullptr ? text : "", length);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
        reason.pop_back();
    }
    return reason + " (error " + std::to_string(code) + ")";
}
void* open(const char* path) {
    return reinterpret_cast<void*>(LoadLibraryA(path));
}
void* find(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
std::string loaderError() {
    const char* reason = dlerror();
    return reason != nullptr ? reason : "no reason given";
}
void* open(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
void* find(void* library, const char* name) {
    return dlsym(library, name);
}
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
        !step("registerModule", &vusk::IModule::registerModule, "confirmRegisterModule"))
        return false;
    // The connector holds the module's server from the register step on; a client that
    // registers before the connect step hears everything the connected module tells.
    std::printf("host: the client registers\n");
    const std::shared_ptr<IErrorHandler> server = IConnector::getConnector()->getErrorHandler();
    server->setClient(std::make_shared<Client>());
    if (!step("connectModule", &vusk::IModule::connectModule, "confirmConnectModule"))
        return false;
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
    const char* path = argc > 1 ? argv[1] : kModuleFileName;
    void* library = open(path);
    if (library == nullptr) {
        std::printf("host: cannot load %s: %s\n", path, loaderError().c_str());
        return 1;
    }
    // The export's address goes through an integer, which keeps the conversion defined.
    const auto entry = reinterpret_cast<GetVuskModuleFunction>( // NOLINT(performance-no-int-to-ptr)
        reinterpret_cast<std::uintptr_t>(find(library, kEntryPointName)));
    if (entry == nullptr) {
        std::printf("host: %s has no export %s: %s\n", path, kEntryPointName, loaderError().c_str());
        return 1;
    }
    vusk::IModule* module = entry(kModuleName);
    if (module == nullptr) {
        std::printf("host: %s has no module \"%s\"\n", path, kModuleName);
        return 1;
    }
    vusk::setConfirmationListener([](vusk::Module&, vusk::Confirmation confirmation) {
        mailbox.put(vusk::confirmationName(confirmation));
    });
    const bool done = run(*module);
    std::printf("host: %s\n", done ? "done" : "failed");
    // The library stays loaded: the connector, the controller-state service and the error sets
    // keep the module's objects, and the module's thread may still be returning from the step
    // that confirmed last. The process ends with the library in place.
    return done ? 0 : 1;
}
