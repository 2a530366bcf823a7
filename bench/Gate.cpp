#include "Gate.h"

namespace tarn::bench {

void Gate::close(iface::ao::IActiveObject& activeObject) {
    mState.store(Closing);
    activeObject.post([this] {
        mState.store(Closed);
        while (mState.load(std::memory_order_acquire) != Open) {
        }
    });
    while (mState.load() != Closed) {
    }
}

void Gate::open() {
    mState.store(Open, std::memory_order_release);
}

} // namespace tarn::bench
