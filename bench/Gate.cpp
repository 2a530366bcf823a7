/*
 * Two threads meet on one state: close() posts a task that announces Closed and stays there until
 * Open, and returns once it sees Closed. The posted task must run on another thread, or close()
 * would never return.
 */
#include "Gate.h"

namespace tarn::bench {

void Gate::close(const std::function<void(std::function<void()>&&)>& post) {
    mState.store(Closing);
    post([this] {
        enter(Closed);
        waitUntil(Open);
    });
    waitUntil(Closed);
}

void Gate::close(iface::ao::IActiveObject& activeObject) {
    close([&activeObject](std::function<void()>&& task) { activeObject.post(std::move(task)); });
}

void Gate::open() {
    enter(Open);
}

void Gate::enter(State state) {
    if (mWaiting == Waiting::Spinning) {
        mState.store(state, std::memory_order_release);
        return;
    }
    // Storing under the lock keeps the notification from falling between a waiter's check and its
    // sleep.
    const std::lock_guard<std::mutex> lock(mMutex);
    mState.store(state);
    mChanged.notify_all();
}

void Gate::waitUntil(State state) {
    if (mWaiting == Waiting::Spinning) {
        while (mState.load(std::memory_order_acquire) != state) {
        }
        return;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this, state] { return mState.load() == state; });
}

} // namespace tarn::bench
