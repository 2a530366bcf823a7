// The error-handler library's one module object and its export.
#include "module.h"

// The enumeration converters are built by a nifty counter that this header places in every unit
// including it; included here, before the module object below, so that they are built first.
#include <dalt_mirel_enums.h>

namespace tarn::dvcprx::dalt_mirel {

namespace {

// The library's one module; the host finds it through the registry entry its base made.
ErrorHandlerModule errorHandlerModule;

} // namespace

} // namespace tarn::dvcprx::dalt_mirel

tarn::iface::vusk::IModule* TARN_ERRORHANDLER_CALL GetVuskModule(const std::string& name) {
    return tarn::iface::vusk::Module::GetModule(name);
}
