/*
 * Builds batches from a few shapes: a burst held behind a gate, operations awaited one at a time,
 * and error rounds of two awaited steps. Each batch pairs a way of posting with the counter its
 * effects advance and the clock of the thread that does the work. The counters run on from batch
 * to batch, so a target is the present count plus what is about to be added, and batches that
 * share a counter must not overlap.
 */
#include "Workloads.h"

#include "Floor.h"
#include "Gate.h"
#include "ModuleSession.h"
#include "PeerRelay.h"
#include "PlainRelay.h"

#include <memory>

namespace tarn::bench::work {

namespace {

using dvcprx::dalt_mirel::SystemStateStandby;

Gate::Waiting gWaiting = Gate::Waiting::Spinning;

bool waitFor(const Progress& progress, long target) {
    return gWaiting == Gate::Waiting::Blocked ? progress.waitBlockedFor(target) : progress.waitFor(target);
}

// Differs from waitFor only when spinning; blocked waiting makes the two the same.
bool waitQuietlyFor(const Progress& progress, long target) {
    return gWaiting == Gate::Waiting::Blocked ? progress.waitBlockedFor(target)
                                              : progress.waitQuietlyFor(target);
}

// Runs the work and measures the processor time that clock's thread spent meanwhile.
template <class Work> Outcome consumed(const threads::CpuClock& clock, const Work& work) {
    // The clock belongs to the working thread, so time the caller spends posting or waiting on
    // another thread is not charged. A stalled batch still returns the seconds used so far.
    const double start = clock.seconds();
    const bool arrived = work();
    return {arrived, clock.seconds() - start};
}

// Queues count operations behind a closed gate and lets them through; the working thread's
// processor time is counted from the opening on, not while it waits at the gate.
template <class Close, class Post>
Outcome gatedBurst(const Close& close, const Post& post, long count, const Progress& arrivals,
                   const threads::CpuClock& clock) {
    Gate gate(gWaiting);
    close(gate);
    // With 500 arrivals already counted and a count of 1000, the target is 1500.
    const long target = arrivals.count() + count;
    for (long i = 0; i < count; ++i) {
        post();
    }
    return consumed(clock, [&] {
        gate.open();
        return waitQuietlyFor(arrivals, target);
    });
}

template <class Post>
Outcome roundTrips(const Post& post, long count, const Progress& arrivals, const threads::CpuClock& clock) {
    return consumed(clock, [&] {
        for (long i = 0; i < count; ++i) {
            // Read before posting: if the effect arrived first, the target would be one too high
            // and the wait would run out.
            const long target = arrivals.count() + 1;
            post();
            if (!waitFor(arrivals, target)) {
                return false;
            }
        }
        return true;
    });
}

void closeOnModule(Gate& gate) {
    gate.close(Floor::instance().activeObject());
}

// The gate must hold the thread that takes the posts, here the peer's scheduler, so its task is
// handed over through run.
void closeOnPeer(Gate& gate) {
    gate.close([](std::function<void()>&& task) { PeerRelay::instance().run(task); });
}

void relayRequest() {
    ModuleSession::instance().server().requestSystemState(SystemStateStandby);
}

void peerRequest() {
    PeerRelay::instance().requestSystemState(SystemStateStandby);
}

} // namespace

void setWaiting(Gate::Waiting waiting) {
    gWaiting = waiting;
    if (waiting == Gate::Waiting::Blocked) {
        Progress::allowBlockedWaits();
    }
}

Outcome floorBurst(long count) {
    Floor& floor = Floor::instance();
    return gatedBurst(
        closeOnModule, [&floor] { floor.post(); }, count, floor.progress(), floor.consumerClock());
}

// The gate holds back only the requests' first tasks; the tasks those post follow during the
// drain. Waiting at the far end covers both.
Outcome relayedBurst(long count) {
    return gatedBurst(closeOnModule, relayRequest, count, ModuleSession::instance().requestsArrived(),
                      Floor::instance().consumerClock());
}

Outcome peerBurst(long count) {
    PeerRelay& peer = PeerRelay::instance();
    return gatedBurst(closeOnPeer, peerRequest, count, ModuleSession::instance().requestsArrived(),
                      peer.schedulerClock());
}

Outcome relayedBurstFloor(long count) {
    Floor& floor = Floor::instance();
    const Outcome tasks = gatedBurst(
        closeOnModule,
        [&floor] {
            // Only the second task advances the awaited counter, so it goes last in each pair. A
            // count of 1000 queues 2000 tasks but awaits 1000 arrivals.
            floor.post();
            floor.postRequest(SystemStateStandby);
        },
        count, ModuleSession::instance().requestsArrived(), floor.consumerClock());
    PlainRelay& machine = PlainRelay::instance();
    // process_event returns after the event it posts has been handled too, so nothing is left to
    // await.
    const Outcome events = inProcess([&machine, count] {
        for (long i = 0; i < count; ++i) {
            machine.process_event(relay::ModuleEvents::EvRequestSystemState(SystemStateStandby));
        }
    });
    return {tasks.arrived && events.arrived, tasks.consumerSeconds + events.consumerSeconds};
}

Outcome floorRoundTrips(long count) {
    Floor& floor = Floor::instance();
    return roundTrips([&floor] { floor.post(); }, count, floor.progress(), floor.consumerClock());
}

Outcome relayedRoundTrips(long count) {
    return roundTrips(relayRequest, count, ModuleSession::instance().requestsArrived(),
                      Floor::instance().consumerClock());
}

Outcome peerRoundTrips(long count) {
    return roundTrips(peerRequest, count, ModuleSession::instance().requestsArrived(),
                      PeerRelay::instance().schedulerClock());
}

Outcome floorErrorRounds(long count) {
    Floor& floor = Floor::instance();
    return consumed(floor.consumerClock(), [&floor, count] {
        for (long i = 0; i < count; ++i) {
            // A round advances the counter twice: from 10, the arrival is awaited at 11 and the
            // removal at 12.
            const long arrived = floor.progress().count() + 1;
            floor.postErrorArrival();
            if (!waitFor(floor.progress(), arrived)) {
                return false;
            }
            floor.postErrorRemoval();
            if (!waitFor(floor.progress(), arrived + 1)) {
                return false;
            }
        }
        return true;
    });
}

Outcome moduleErrorRounds(long count) {
    ModuleSession& module = ModuleSession::instance();
    return consumed(Floor::instance().consumerClock(), [&module, count] {
        for (long i = 0; i < count; ++i) {
            const long present = module.notificationsArrived().count() + 1;
            module.reportError();
            if (!waitFor(module.notificationsArrived(), present)) {
                return false;
            }
            // Sent only after the first notification, so the error state is reached before the
            // error goes.
            module.reportNoError();
            if (!waitFor(module.notificationsArrived(), present + 1)) {
                return false;
            }
        }
        return true;
    });
}

} // namespace tarn::bench::work
