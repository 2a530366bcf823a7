// The lock around a state machine's event delivery: recursive, so that a nested call from the
// thread that holds it passes, and priced for a machine driven from one thread, as every machine
// on an active object is: taken uncontended it is one compare-exchange, left it is one store.
// A second thread waits for it by yielding, which suits a lock that is seldom contended.
#pragma once

#include <atomic>
#include <thread>

namespace tarn::lang {

class DeliveryLock {
public:
    DeliveryLock() = default;
    DeliveryLock(const DeliveryLock&) = delete;
    DeliveryLock& operator=(const DeliveryLock&) = delete;

    void lock() {
        const std::thread::id self = std::this_thread::get_id();
        // Only this thread writes its own id here, so a stale read cannot show it.
        if (mHolder.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return;
        }
        std::thread::id none;
        while (!mHolder.compare_exchange_weak(none, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            none = std::thread::id();
            std::this_thread::yield();
        }
        mDepth = 1;
    }

    void unlock() {
        if (--mDepth == 0) {
            mHolder.store(std::thread::id(), std::memory_order_release);
        }
    }

private:
    std::atomic<std::thread::id> mHolder{};
    // How often the holder has taken the lock; written by the holder only.
    int mDepth = 0;
};

} // namespace tarn::lang
