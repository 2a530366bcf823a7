#include "SimulatedHost.h"

#include "CommandTable.h"

namespace tarn::sim {

std::unique_ptr<SimulatedHost> SimulatedHost::open(const std::string& libraryPath,
                                                   const std::string& moduleName, Recorder& recorder,
                                                   std::string& error) {
    auto host = std::make_unique<SimulatedHost>(recorder);
    host->mLibrary =
        hostkit::ModuleLibrary::load(libraryPath, error, hostkit::Unloading::KeepsMappedForLeakChecker);
    if (!host->mLibrary) {
        return nullptr;
    }
    iface::vusk::IModule* const module = host->mLibrary->getModule(moduleName);
    if (module == nullptr) {
        error = "GetVuskModule found no module named \"" + moduleName + "\" in " + libraryPath;
        return nullptr;
    }
    host->mCommands.attach(module);
    return host;
}

SimulatedHost::SimulatedHost(Recorder& recorder) : mCommands(mActiveObjects, recorder) {}

SimulatedHost::~SimulatedHost() {
    if (mLibrary) {
        unload();
    }
}

std::string SimulatedHost::unavailable(const Command& command) const {
    return mCommands.unavailable(command);
}

void SimulatedHost::execute(const Command& command) {
    if (command.row->run == Run::Unload) {
        unload();
        return;
    }
    mCommands.execute(command);
}

// The module's objects go before the library, since their destructors are its code. The active
// objects are let go of last, so that a thread that stops when its last reference goes is not
// joined from inside the library's unloading.
void SimulatedHost::unload() {
    mCommands.release();
    mLibrary.reset();
    mActiveObjects.release();
}

} // namespace tarn::sim
