// The module base class: registry entry for its lifetime, empty default steps, confirmations.
#include "Confirmations.h"

#include <map>
#include <mutex>

namespace tarn::iface::vusk {

namespace {

// Holds plain pointers and owns no module. The mutex guards the map alone, not the modules found
// through it.
struct Registry {
    std::mutex mutex;
    std::map<std::string, IModule*> modules;
};

Registry& registry() {
    // Built inside the first module's constructor, so it is destroyed after the static modules and
    // their destructors can still use it.
    static Registry instance;
    return instance;
}

} // namespace

Module::Module(const std::string& name) : mName(name) {
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    // A second module of the same name replaces the first, which does not come back when the
    // second is destroyed.
    modules.modules[mName] = this;
}

Module::~Module() {
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    // A later module of the same name took the entry over; leave it to that one.
    const auto entry = modules.modules.find(mName);
    if (entry != modules.modules.end() && entry->second == this) {
        modules.modules.erase(entry);
    }
}

IModule* Module::GetModule(const std::string& name) {
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    const auto entry = modules.modules.find(name);
    // The lock ends on return, so the caller must make sure the module outlives its use of the
    // pointer.
    return entry != modules.modules.end() ? entry->second : nullptr;
}

const std::string& Module::name() const {
    return mName;
}

// These defaults confirm nothing. The five steps that have a confirmation stay pure virtual, so a
// concrete module must implement them.
void Module::infraRegisterModule() {}
void Module::recoverInternalModule() {}
void Module::recoverSynchronizeModule() {}
void Module::recoverCleanupModule() {}
void Module::startupExternalModule() {}
void Module::prepareModule() {}
void Module::startModule() {}
void Module::infraStopModule() {}
void Module::terminateModule() {}

void Module::confirmInitModule() {
    // The listener runs before this returns and may already start the next step, so a module
    // should finish its own work before confirming.
    detail::confirm(*this, Confirmation::InitModule);
}
void Module::confirmRegisterModule() {
    detail::confirm(*this, Confirmation::RegisterModule);
}
void Module::confirmConnectModule() {
    detail::confirm(*this, Confirmation::ConnectModule);
}
void Module::confirmStopModule() {
    detail::confirm(*this, Confirmation::StopModule);
}
void Module::confirmDisconnectModule() {
    detail::confirm(*this, Confirmation::DisconnectModule);
}

} // namespace tarn::iface::vusk
