/*
 * Keeps the state that the active objects' workers share and lets a host wait on it. Workers
 * change pending under the shared mutex and notify idle at zero, which wakes waitUntilIdle. A
 * per-thread flag, set as a worker's loop starts, turns that wait away on their own threads.
 */
#include "Runtime.h"

#include <tarn/iface/ao/ActiveObjectHost.h>

#include <fen_rask.h>

namespace tarn::iface::ao {

namespace detail {

namespace {
thread_local bool tActiveObjectThread = false;
} // namespace

std::shared_ptr<Runtime> runtime() {
    static const std::shared_ptr<Runtime> instance = std::make_shared<Runtime>();
    return instance;
}

bool onActiveObjectThread() {
    return tActiveObjectThread;
}

void markActiveObjectThread() {
    tActiveObjectThread = true;
}

} // namespace detail

void waitUntilIdle() {
    if (detail::onActiveObjectThread()) {
        // Its own task would never end; report the misuse instead of hanging.
        rask_sds_log(__FILE__, __LINE__, "tarn::iface::ao::waitUntilIdle", "tarn.ao",
                     rask_sds_fatal(1, 11504, "waitUntilIdle called on an active object's thread"));
        return;
    }
    const std::shared_ptr<detail::Runtime> state = detail::runtime();
    std::unique_lock<std::mutex> lock(state->mutex);
    // A task that posts another before it ends takes pending from 1 to 2 and back to 1, so the
    // wait goes on.
    state->idle.wait(lock, [&state] { return state->pending == 0; });
}

} // namespace tarn::iface::ao
