/*
 * Runs a Boost.Statechart machine on a scheduler thread of its own, as a counterpart to the
 * module's relay. Two processors share one FIFO scheduler: one takes the system-state requests,
 * the other runs arbitrary tasks, so both kinds of work pass through the same queue on the same
 * pinned thread. The single instance is created on first use and torn down by finish. Its
 * constructor returns only once the thread has run a first task and stored its processor-time
 * clock.
 */
#include "PeerRelay.h"

#include "relay_chart.h"

#include <tarn/dvcprx/dalt_mirel/IConnector.h>

#include <boost/statechart/asynchronous_state_machine.hpp>
#include <boost/statechart/fifo_scheduler.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <utility>

namespace tarn::bench {

namespace {

namespace sc = boost::statechart;
using dvcprx::dalt_mirel::IControllerState;
using dvcprx::dalt_mirel::SystemState;
using Scheduler = sc::fifo_scheduler<>;

class PeerMachine
    : public sc::asynchronous_state_machine<PeerMachine, relay::Container<PeerMachine, relay::BoostEvents>,
                                            Scheduler> {
public:
    PeerMachine(my_context ctx, std::shared_ptr<IControllerState> service)
        : my_base(ctx), mService(std::move(service)) {}

    void requestSystemState(SystemState state) { mService->requestSystemState(state); }

private:
    // Shared ownership keeps the service alive for as long as the machine may call it.
    std::shared_ptr<IControllerState> mService;
};

// A machine whose one state runs the task that each of its events carries.
struct EvRun : sc::event<EvRun> {
    explicit EvRun(std::function<void()> toRun) : task(std::move(toRun)) {}
    std::function<void()> task;
};

// Declared ahead because the machine names its initial state as a template argument, while the
// state in turn names the machine as its context.
struct Running;

class Runner : public sc::asynchronous_state_machine<Runner, Running, Scheduler> {
public:
    explicit Runner(my_context ctx) : my_base(ctx) {}
};

struct Running : sc::simple_state<Running, Runner> {
    using reactions = sc::custom_reaction<EvRun>;

    // Runs the task on the scheduler's thread, then discards the event without a transition, so
    // Running stays active for the next one.
    sc::result react(const EvRun& event) {
        event.task();
        return discard_event();
    }
};

// Holds the pointer apart from instance(), so that running() can look at it without creating a
// relay.
std::unique_ptr<PeerRelay>& theInstance() {
    static std::unique_ptr<PeerRelay> instance;
    return instance;
}

} // namespace

struct PeerRelay::Parts {
    // With true, the scheduler's loop waits on an empty queue; otherwise it would return, and the
    // thread end, as soon as the queue ran dry.
    Scheduler scheduler{true};
    Scheduler::processor_handle relay;
    Scheduler::processor_handle runner;
    boost::thread thread;
    threads::CpuClock clock;
};

PeerRelay& PeerRelay::instance() {
    std::unique_ptr<PeerRelay>& instance = theInstance();
    if (!instance) {
        instance.reset(new PeerRelay());
    }
    return *instance;
}

bool PeerRelay::running() {
    return theInstance() != nullptr;
}

// Destroys the relay, which ends and joins its thread; does nothing if there is none. A later
// instance() would start a new one.
void PeerRelay::finish() {
    theInstance().reset();
}

// The service is asked for once: a user's machine would keep what it calls.
PeerRelay::PeerRelay() : mParts(std::make_unique<Parts>()) {
    Parts& parts = *mParts;
    // Creation and initiation are only queued here and carried out by the scheduler's thread once
    // it runs, in this order and ahead of any later event. The service, however, is looked up on
    // the calling thread.
    parts.relay = parts.scheduler.create_processor<PeerMachine>(
        dvcprx::dalt_mirel::IConnector::getConnector()->getControllerState());
    parts.runner = parts.scheduler.create_processor<Runner>();
    parts.scheduler.initiate_processor(parts.relay);
    parts.scheduler.initiate_processor(parts.runner);
    parts.thread = boost::thread([&parts] {
        threads::pinConsumer();
        parts.scheduler();
    });
    // The task refers to this local flag, so the constructor must not return before it is set. The
    // clock is written before the flag, which makes it visible to whoever reads it afterwards.
    std::atomic<bool> started{false};
    run([&parts, &started] {
        parts.clock = threads::CpuClock::ofCallingThread();
        started.store(true);
    });
    while (!started.load()) {
    }
}

PeerRelay::~PeerRelay() {
    // The termination is queued like any other work, so events already in the queue are handled
    // first. The join must come before the parts are destroyed, because the thread uses them by
    // reference.
    mParts->scheduler.terminate();
    mParts->thread.join();
}

// The scheduler's queue takes the event over through an intrusive pointer, as Boost's interface
// asks.
void PeerRelay::requestSystemState(SystemState state) {
    mParts->scheduler.queue_event(mParts->relay, boost::intrusive_ptr<const sc::event_base>(
                                                     new relay::BoostEvents::EvRequestSystemState(state)));
}

// Returns without waiting for the task, so whatever the task refers to must outlive its run. It
// runs after the requests queued before it.
void PeerRelay::run(const std::function<void()>& task) {
    mParts->scheduler.queue_event(mParts->runner,
                                  boost::intrusive_ptr<const sc::event_base>(new EvRun(task)));
}

const threads::CpuClock& PeerRelay::schedulerClock() const {
    return mParts->clock;
}

} // namespace tarn::bench
