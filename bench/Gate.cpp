#include "Gate.h"

namespace tarn::bench {

void Gate::close(const std::function<void(std::function<void()>&&)>& post) {
    mState.store(Closing);
    post([this] {
        mState.store(Closed);
        while (mState.load(std::memory_order_acquire) != Open) {
        }
    });
    while (mState.load() != Closed) {
    }
}

void Gate::close(iface::ao::IActiveObject& activeObject) {
    close([&activeObject](std::function<void()>&& task) { activeObject.post(std::move(task)); });
}

void Gate::open() {
    mState.store(Open, std::memory_order_release);
}

} // namespace tarn::bench
