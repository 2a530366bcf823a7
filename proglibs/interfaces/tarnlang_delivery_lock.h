// The lock around a state machine's event delivery: recursive, so that a nested call from the
// thread that holds it passes, and priced for a machine driven from one thread, as every machine
// on an active object is: taken uncontended it is one compare-exchange, left it is one store.
// A second thread waits for it by yielding, which suits a lock that is seldom contended.
//
// SerialDelivery is the lock of a machine whose deliveries are serialised already, because one
// thread makes them all (an active object's, whose access check guards the way in): it holds
// nothing, and so leaves nothing held when a reaction's exception leaves the delivery.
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
        std::thread::id holder;
        if (mHolder.compare_exchange_strong(holder, self, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            mDepth = 1;
            return;
        }
        // Only this thread writes its own id here, so the holder seen is this thread exactly when
        // it holds the lock already.
        if (holder == self) {
            ++mDepth;
            return;
        }
        waitFor(self);
    }

    void unlock() {
        if (--mDepth == 0) {
            mHolder.store(std::thread::id(), std::memory_order_release);
        }
    }

private:
    void waitFor(std::thread::id self) {
        std::thread::id none;
        while (!mHolder.compare_exchange_weak(none, self, std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
            none = std::thread::id();
            std::this_thread::yield();
        }
        mDepth = 1;
    }

    std::atomic<std::thread::id> mHolder{};
    // How often the holder has taken the lock; written by the holder only.
    int mDepth = 0;
};

class SerialDelivery {
public:
    void lock() {}
    void unlock() {}
};

} // namespace tarn::lang
