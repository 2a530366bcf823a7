// The module's lifecycle steps as a host takes them: each step's operation, its name (the
// step's trace line) and the confirmation that the module sends once the step's task has run.
#pragma once

#include <tarn/iface/vusk/IModule.h>
#include <tarn/iface/vusk/ModuleHost.h>

namespace tarn::hostkit {

struct Step {
    const char* name;
    void (iface::vusk::IModule::*operation)();
    iface::vusk::Confirmation confirmation;
};

// clang-format off
inline constexpr Step kInitModule{"initModule", &iface::vusk::IModule::initModule, iface::vusk::Confirmation::InitModule};
inline constexpr Step kRegisterModule{"registerModule", &iface::vusk::IModule::registerModule, iface::vusk::Confirmation::RegisterModule};
inline constexpr Step kConnectModule{"connectModule", &iface::vusk::IModule::connectModule, iface::vusk::Confirmation::ConnectModule};
inline constexpr Step kStopModule{"stopModule", &iface::vusk::IModule::stopModule, iface::vusk::Confirmation::StopModule};
inline constexpr Step kDisconnectModule{"disconnectModule", &iface::vusk::IModule::disconnectModule, iface::vusk::Confirmation::DisconnectModule};
// clang-format on

// Calls the step's operation; it returns at once, its task runs on the module's active object.
void take(iface::vusk::IModule& module, const Step& step);

// Takes init, register and connect and returns once the module's active objects are idle: the
// handler is then connected and its server handed to the connector.
void bringUp(iface::vusk::IModule& module);

// Takes stop and disconnect and returns once the module's active objects are idle.
void bringDown(iface::vusk::IModule& module);

} // namespace tarn::hostkit
