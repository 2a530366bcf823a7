// Host side of the module host library: being told of the modules' confirmations.
#pragma once

#include "Module.h"

#include <functional>

namespace tarn::iface::vusk {

enum class Confirmation { InitModule, RegisterModule, ConnectModule, StopModule, DisconnectModule };

TARN_VUSK_API const char* confirmationName(Confirmation confirmation); // "confirmInitModule", ...

// Called for each confirmation, with the confirming module, on the thread that confirms.
using ConfirmationListener = std::function<void(Module&, Confirmation)>;

// Installs the listener (an empty one removes it).
TARN_VUSK_API void setConfirmationListener(ConfirmationListener listener);

} // namespace tarn::iface::vusk
