// Hands a module's confirmation to the host's listener, if one is installed.
#pragma once

#include <tarn/iface/vusk/ModuleHost.h>

namespace tarn::iface::vusk::detail {

void confirm(Module& module, Confirmation confirmation);

} // namespace tarn::iface::vusk::detail
