/*
 * Carries out scenario commands against the attached module and records what the client hears. A
 * caller asks first whether a command is available and then executes it, since executing does not
 * check again. Releasing forgets the module, after which commands that need one are refused.
 */
#include "ModuleCommands.h"

#include "CommandTable.h"

#include <CallText.h>

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/welt/WeltHost.h>

namespace tarn::sim {

namespace connector = dvcprx::dalt_mirel;

// Both callbacks hold the recorder by reference, so it must outlive the client.
ModuleCommands::ModuleCommands(hostkit::ActiveObjectWatch& gate, Recorder& recorder)
    : mGate(gate),
      mClient(std::make_shared<calls::AnsweringClient>(
          [&recorder](const calls::Outbound& call) { recorder.emit(calls::lineOf(call)); },
          [&recorder](const std::string& command) { recorder.emit(calls::insideCallLine(command)); })) {}

ModuleCommands::~ModuleCommands() {
    if (mModule != nullptr) {
        release();
    }
}

void ModuleCommands::attach(iface::vusk::IModule* module) {
    mModule = module;
}

std::string ModuleCommands::unavailable(const Command& command) const {
    const Need need = command.row->need;
    if (need == Need::Nothing) {
        return {};
    }
    if (mModule == nullptr) {
        return "the module library is unloaded";
    }
    return missingFor(need);
}

void ModuleCommands::execute(const Command& command) {
    const CommandRow& row = *command.row;
    const CommandTarget target{mModule, mClient};
    switch (row.run) {
    case Run::ByInterpreter:
        return;
    case Run::AtOnce:
        row.perform(target, command);
        return;
    case Run::Unload:
        release();
        return;
    case Run::InModule:
        break;
    }
    {
        // The braces end the hold before the wait for idle begins.
        const auto hold = mGate.hold();
        row.perform(target, command);
    }
    iface::ao::waitUntilIdle();
}

void ModuleCommands::release() {
    iface::ao::waitUntilIdle();
    connector::resetConnector();
    iface::welt::reset();
    mModule = nullptr;
}

} // namespace tarn::sim
