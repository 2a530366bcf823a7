// The module library loaded into the platform stand-ins, driven command by command.
//
// The stand-ins keep their default behaviour: the module runs on a real active object, the
// error service is the in-process one with its two sets, the connector and its controller-state
// service are the built-in ones. The session owns the library; the commands themselves are
// carried out by ModuleCommands, which plays the other components.
#pragma once

#include "ActiveObjectGate.h"
#include "ModuleCommands.h"
#include "ModuleLibrary.h"
#include "Recorder.h"
#include "Simulation.h"

#include <memory>
#include <string>

namespace tarn::sim {

class ModuleSession : public ISimulation {
public:
    // Loads the library and asks it for the module with this name; null with the reason in
    // error when the library cannot be loaded or has no such module.
    static std::unique_ptr<ModuleSession> open(const std::string& libraryPath, const std::string& moduleName,
                                               Recorder& recorder, std::string& error);

    explicit ModuleSession(Recorder& recorder);
    ~ModuleSession() override; // unloads the library if no command did
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    std::string unavailable(const Command& command) const override;
    void execute(const Command& command) override;

private:
    void unload();

    ActiveObjectGate mGate; // first: it must see the active object that the module creates at load
    std::unique_ptr<ModuleLibrary> mLibrary;
    ModuleCommands mCommands;
};

} // namespace tarn::sim
