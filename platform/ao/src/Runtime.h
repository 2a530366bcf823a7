// What the runtime's active objects share: one lock over every queue, and the count of tasks
// that are queued or running, so that a host can wait until all of them are idle at once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarn::iface::ao::detail {

struct Runtime {
    std::mutex mutex;
    std::condition_variable idle; // notified when pending drops to zero
    long pending = 0;             // tasks queued or running, all objects together
};

// The runtime's shared state; each object's thread keeps a reference to it, so that it outlives
// the library's static state at process exit.
std::shared_ptr<Runtime> runtime();

// Whether the calling thread is the thread of one of the runtime's active objects.
bool onActiveObjectThread();
void markActiveObjectThread();

} // namespace tarn::iface::ao::detail
