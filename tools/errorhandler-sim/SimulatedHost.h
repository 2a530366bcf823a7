// The simulator as the module's host: the module library loaded into the platform stand-ins,
// driven command by command.
//
// The stand-ins keep their default behaviour: the module runs on a real active object, the
// error service is the in-process one with its two sets, the connector and its controller-state
// service are the built-in ones. The host owns the library; the commands themselves are carried
// out by ModuleCommands, which plays the other components.
#pragma once

#include "ModuleCommands.h"
#include "Recorder.h"
#include "Simulation.h"

#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/hostkit/ModuleLibrary.h>

#include <memory>
#include <string>

namespace tarn::sim {

class SimulatedHost : public ISimulation {
public:
    // Loads the library and asks it for the module with this name; null with the reason in
    // error when the library cannot be loaded or has no such module.
    static std::unique_ptr<SimulatedHost> open(const std::string& libraryPath, const std::string& moduleName,
                                               Recorder& recorder, std::string& error);

    explicit SimulatedHost(Recorder& recorder);
    ~SimulatedHost() override; // unloads the library if no command did
    SimulatedHost(const SimulatedHost&) = delete;
    SimulatedHost& operator=(const SimulatedHost&) = delete;

    std::string unavailable(const Command& command) const override;
    void execute(const Command& command) override;

private:
    void unload();

    // First: it must see the active object that the module creates at load.
    hostkit::ActiveObjectWatch mActiveObjects{hostkit::ActiveObjectWatch::Keeping::UntilReleased};
    std::unique_ptr<hostkit::ModuleLibrary> mLibrary;
    ModuleCommands mCommands;
};

} // namespace tarn::sim
