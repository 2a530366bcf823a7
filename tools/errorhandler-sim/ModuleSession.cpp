#include "ModuleSession.h"

#include "CommandTable.h"

namespace tarn::sim {

std::unique_ptr<ModuleSession> ModuleSession::open(const std::string& libraryPath,
                                                   const std::string& moduleName, Recorder& recorder,
                                                   std::string& error) {
    auto session = std::make_unique<ModuleSession>(recorder);
    session->mLibrary = ModuleLibrary::load(libraryPath, error);
    if (!session->mLibrary) {
        return nullptr;
    }
    iface::vusk::IModule* const module = session->mLibrary->getModule(moduleName);
    if (module == nullptr) {
        error = "GetVuskModule found no module named \"" + moduleName + "\" in " + libraryPath;
        return nullptr;
    }
    session->mCommands.attach(module);
    return session;
}

ModuleSession::ModuleSession(Recorder& recorder) : mCommands(mGate, recorder) {}

ModuleSession::~ModuleSession() {
    if (mLibrary) {
        unload();
    }
}

std::string ModuleSession::unavailable(const Command& command) const {
    return mCommands.unavailable(command);
}

void ModuleSession::execute(const Command& command) {
    if (command.row->run == Run::Unload) {
        unload();
        return;
    }
    mCommands.execute(command);
}

// The module's objects go before the library, since their destructors are its code. The active
// objects are let go of last, so that a thread that stops when its last reference goes is not
// joined from inside the library's unloading.
void ModuleSession::unload() {
    mCommands.release();
    mLibrary.reset();
    mGate.release();
}

} // namespace tarn::sim
