// The scenario's commands carried out against a loaded module and the platform stand-ins.
//
// This plays the components around the module: the host, the client, the controller and whoever
// changes the error sets. After each command it waits until the module is idle, so that a
// command's lines are complete before the next is read. Loading and unloading the library is
// left to its owner: the command unload here lets the stand-ins go of the module's objects and
// forgets the module, and the owner then unloads the library in its own way.
#pragma once

#include "Recorder.h"
#include "Simulation.h"

#include <AnsweringClient.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/iface/vusk/IModule.h>

#include <memory>
#include <string>

namespace tarn::sim {

class ModuleCommands : public ISimulation {
public:
    // The watch must be the one that saw the module's library load.
    ModuleCommands(hostkit::ActiveObjectWatch& gate, Recorder& recorder);
    ~ModuleCommands() override; // releases the module if no command did
    ModuleCommands(const ModuleCommands&) = delete;
    ModuleCommands& operator=(const ModuleCommands&) = delete;

    // The module that the commands drive, from the loaded library.
    void attach(iface::vusk::IModule* module);

    std::string unavailable(const Command& command) const override;
    void execute(const Command& command) override;

    // Waits until the module is idle, then lets the stand-ins go of its objects, whose
    // destructors are the library's code, and forgets the module. The library may go after it.
    void release();

private:
    hostkit::ActiveObjectWatch& mGate;
    iface::vusk::IModule* mModule = nullptr;
    // The client as the simulator plays it: it records what it hears, and answers prepareForOff
    // from inside the callback when a command arms it.
    std::shared_ptr<calls::AnsweringClient> mClient;
};

} // namespace tarn::sim
