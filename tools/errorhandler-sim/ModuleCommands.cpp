#include "ModuleCommands.h"

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <fen_rask_host.h>

namespace tarn::sim {

namespace {

namespace connector = dvcprx::dalt_mirel;
namespace welt = iface::welt;

welt::SetId setId(ErrorSet set) {
    return set == ErrorSet::Primary ? welt::SetId::Primary : welt::SetId::Secondary;
}

bool needsServer(CommandKind kind) {
    switch (kind) {
    case CommandKind::Client:
    case CommandKind::ClientNone:
    case CommandKind::Softswitch:
    case CommandKind::Prepared:
    case CommandKind::Request:
    case CommandKind::Raise:
    case CommandKind::Clear:
        return true;
    default:
        return false;
    }
}

bool needsControllerClient(CommandKind kind) {
    return kind == CommandKind::ControllerRaise || kind == CommandKind::ControllerDevice ||
           kind == CommandKind::ControllerState;
}

} // namespace

ModuleCommands::ModuleCommands(hostkit::ActiveObjectWatch& gate, Recorder& recorder)
    : mGate(gate), mClient(std::make_shared<SimulatedClient>(recorder)) {}

ModuleCommands::~ModuleCommands() {
    if (mModule != nullptr) {
        release();
    }
}

void ModuleCommands::attach(iface::vusk::IModule* module) {
    mModule = module;
}

std::string ModuleCommands::unavailable(const Command& command) const {
    if (needsServer(command.kind) && !connector::heldErrorHandler()) {
        return "the connector holds no error handler yet";
    }
    if (needsControllerClient(command.kind) && !connector::heldControllerStateClient()) {
        return "the controller-state service holds no client yet";
    }
    if (command.kind != CommandKind::Trace && command.kind != CommandKind::Help && mModule == nullptr) {
        return "the module library is unloaded";
    }
    return {};
}

void ModuleCommands::execute(const Command& command) {
    switch (command.kind) {
    case CommandKind::Trace:
        fen::rask::setLevels(command.levels);
        return;
    case CommandKind::Unload:
        release();
        return;
    case CommandKind::Help:
        return;
    default:
        break;
    }
    {
        const auto hold = mGate.hold();
        issue(command);
    }
    iface::ao::waitUntilIdle();
}

void ModuleCommands::issue(const Command& command) {
    const auto state = static_cast<connector::SystemState>(command.first);
    switch (command.kind) {
    case CommandKind::Init:
        mModule->initModule();
        return;
    case CommandKind::Register:
        mModule->registerModule();
        return;
    case CommandKind::Connect:
        mModule->connectModule();
        return;
    case CommandKind::Stop:
        mModule->stopModule();
        return;
    case CommandKind::Disconnect:
        mModule->disconnectModule();
        return;
    case CommandKind::Client:
        connector::heldErrorHandler()->setClient(mClient);
        return;
    case CommandKind::ClientNone:
        connector::heldErrorHandler()->setClient(nullptr);
        return;
    case CommandKind::Softswitch:
        connector::heldErrorHandler()->softswitchPressed();
        return;
    case CommandKind::Prepared:
        connector::heldErrorHandler()->preparedForOff();
        return;
    case CommandKind::Request:
        connector::heldErrorHandler()->requestSystemState(state);
        return;
    case CommandKind::Raise:
        connector::heldErrorHandler()->raiseControllerError(command.first);
        return;
    case CommandKind::Clear:
        connector::heldErrorHandler()->clearControllerError(command.first);
        return;
    case CommandKind::ControllerRaise:
        connector::heldControllerStateClient()->raiseControllerError(command.first);
        return;
    case CommandKind::ControllerDevice:
        connector::heldControllerStateClient()->notifyDeviceState(command.first, command.second);
        return;
    case CommandKind::ControllerState:
        connector::heldControllerStateClient()->notifySystemState(state);
        return;
    case CommandKind::Errors:
        welt::setErrors(setId(command.set), command.errors);
        return;
    case CommandKind::Report:
        welt::report(setId(command.set));
        return;
    case CommandKind::Service:
        welt::serviceNotification(setId(command.set), command.first);
        return;
    case CommandKind::Trace:
    case CommandKind::Unload:
    case CommandKind::Help:
        return;
    }
}

void ModuleCommands::release() {
    iface::ao::waitUntilIdle();
    connector::resetConnector();
    welt::reset();
    mModule = nullptr;
}

} // namespace tarn::sim
