#include "Confirmations.h"

#include <memory>
#include <mutex>

namespace tarn::iface::vusk {

namespace {

struct ListenerSlot {
    std::mutex mutex;
    std::shared_ptr<const ConfirmationListener> listener;
};

ListenerSlot& listenerSlot() {
    static ListenerSlot slot;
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
    return "unknown confirmation";
}

void setConfirmationListener(ConfirmationListener listener) {
    auto installed = listener ? std::make_shared<const ConfirmationListener>(std::move(listener)) : nullptr;
    ListenerSlot& slot = listenerSlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    slot.listener = std::move(installed);
}

namespace detail {

void confirm(Module& module, Confirmation confirmation) {
    std::shared_ptr<const ConfirmationListener> listener;
    {
        ListenerSlot& slot = listenerSlot();
        const std::lock_guard<std::mutex> lock(slot.mutex);
        listener = slot.listener;
    }
    // Called without the lock, so that the listener may drive the module's next step.
    if (listener) {
        (*listener)(module, confirmation);
    }
}

} // namespace detail

} // namespace tarn::iface::vusk
