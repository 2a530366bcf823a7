/*
 * Keeps the process's one confirmation listener and calls it on the confirming thread. The call
 * holds a shared reference, so a listener replaced meanwhile stays alive until it returns; with
 * none installed, the confirmation is dropped.
 */
#include "Confirmations.h"

#include <tarn/iface/standin/Installed.h>

namespace tarn::iface::vusk {

namespace {

standin::InstalledObserver<ConfirmationListener>& installedListener() {
    static standin::InstalledObserver<ConfirmationListener> slot;
    return slot;
}

} // namespace

const char* confirmationName(Confirmation confirmation) {
    switch (confirmation) {
    case Confirmation::InitModule:
        return "confirmInitModule";
    case Confirmation::RegisterModule:
        return "confirmRegisterModule";
    case Confirmation::ConnectModule:
        return "confirmConnectModule";
    case Confirmation::StopModule:
        return "confirmStopModule";
    case Confirmation::DisconnectModule:
        return "confirmDisconnectModule";
    }
    // Reached only with a value outside the enum; having no default case lets compilers warn when
    // a new enumerator is not handled.
    return "unknown confirmation";
}

void setConfirmationListener(ConfirmationListener listener) {
    installedListener().install(std::move(listener));
}

namespace detail {

void confirm(Module& module, Confirmation confirmation) {
    // Called without the slot's lock, so that the listener may drive the module's next step.
    if (const auto listener = installedListener().get()) {
        (*listener)(module, confirmation);
    }
}

} // namespace detail

} // namespace tarn::iface::vusk
