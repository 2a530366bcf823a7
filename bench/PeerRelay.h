// The relay built the way a Boost.Statechart user would build it without this project: an
// asynchronous_state_machine of the relay's chart (relay_chart.h) on Boost's own
// fifo_scheduler, which runs it on a thread of its own. A request is one event queued from the
// calling thread; the reaction calls the controller-state service itself, so the request
// arrives where the module's requests arrive (ModuleSession::requestsArrived).
#pragma once

#include "Threads.h"

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <functional>
#include <memory>

namespace tarn::bench {

class PeerRelay {
public:
    // Starts the peer on first use.
    static PeerRelay& instance();
    // Whether the peer has been started (and not finished).
    static bool running();
    // Stops the scheduler's thread and drops the machine.
    static void finish();

    void requestSystemState(dvcprx::dalt_mirel::SystemState state);
    // Runs task on the scheduler's thread, as an event of a second machine on the same scheduler.
    void run(const std::function<void()>& task);
    const threads::CpuClock& schedulerClock() const;

    ~PeerRelay();
    PeerRelay(const PeerRelay&) = delete;
    PeerRelay& operator=(const PeerRelay&) = delete;

private:
    struct Parts;
    PeerRelay();

    std::unique_ptr<Parts> mParts;
};

} // namespace tarn::bench
