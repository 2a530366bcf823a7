// The logged state machine base: a Boost.Statechart state_machine that traces each event it is
// given, serialises event delivery with a lock, reports events that no state handles, and gives
// its reactions access to the machine's owner.
//
//   class Machine : public tarn::lang::StateMachine<Machine, InitialState, Owner> { ... };
//   Machine machine("Name", owner, true);   // true: the machine keeps its owner alive
//   machine.initiate();
//   machine.process_event(EvSomething());   // "Processing event [" line at level 3, reactions,
//                                           // "Event processed [" line at level 2
//
// Reactions reach the owner through outermost_context().getOwner() and post further events with
// post_event; they never call process_event. Every line of a machine goes through
// stateLogging, so all of them carry stateLogging's source location and read
// "<machine name>: <text>". Their texts are built only when their level is enabled.
//
// All states and events of one machine must live in one binary: Boost.Statechart's own type ids
// are used, which are not comparable across DLLs.
#pragma once

#include "tarnlang_chart_allocator.h"
#include "tarnlang_delivery_lock.h"
#include "tarnlang_lazy_text.h"
#include "tarnlang_statechart_lines.h"
#include "tarnlang_trace.h"
#include "tarnlang_type_names.h"

#include <boost/statechart/event_base.hpp>
#include <boost/statechart/state_machine.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

namespace tarn::lang {

// Writes "<name>: <text>" as one trace line if the level is enabled.
inline void stateLogging(const std::string& name, const LazyText& text, int level) {
    TARN_TRACE(level, machineLineFormat, name, text.text());
}

inline void stateLogging(const std::string& name, const std::string& text, int level) {
    stateLogging(name, LazyText(text), level);
}

// The machine's states, its events and its event queue come from the chart pool
// (tarnlang_chart_allocator.h); its events are to be ChartEvents. Lock is the lock around event
// delivery: DeliveryLock, or SerialDelivery for a machine that only its one thread drives.
template <class Derived, class InitialState, class Owner, class Lock = DeliveryLock>
class StateMachine : public boost::statechart::state_machine<Derived, InitialState, ChartAllocator<void>> {
    using Base = boost::statechart::state_machine<Derived, InitialState, ChartAllocator<void>>;

public:
    // The Boost machine underneath.
    using BoostMachine = Base;

    StateMachine(const std::string& name, std::shared_ptr<Owner> owner, bool keepAlive)
        : mName(name), mTraceLevel(machineLevel), mWeakOwner(owner) {
        if (keepAlive) {
            mStrongOwner = owner;
        }
    }

    // Delivers an event from outside, with every event that its reactions post and every
    // deferred event that becomes due, under the machine's lock.
    template <class Event> void process_event(const Event& event) {
        const std::lock_guard<Lock> lock(mMutex);
        stateLogging(mName, LazyText([&]() -> const std::string& {
                         return eventLine(processingEventText.opening, event, processingEventText.middle);
                     }),
                     processingLevel);
        Base::process_event(event);
        stateLogging(mName, LazyText([&]() -> const std::string& {
                         return eventLine(eventProcessedText.opening, event, eventProcessedText.middle);
                     }),
                     mTraceLevel);
    }

    // A machine that keeps its owner alive copies its strong reference, which is what locking
    // the weak one would give, without the lock's compare-exchange loop.
    std::shared_ptr<Owner> getOwner() {
        std::shared_ptr<Owner> owner = mStrongOwner ? mStrongOwner : mWeakOwner.lock();
        // The condition's text is part of the report; keep it as written.
        // clang-format off
        TARN_ASSERT(owner!=nullptr, "statemachine owner no longer alive!");
        // clang-format on
        return owner;
    }

    // Called by Boost.Statechart, on the most derived machine, for an event that no active state
    // consumed, deferred or discarded. The event is dropped and nothing changes.
    void unconsumed_event(const boost::statechart::event_base& event) {
        stateLogging(mName, LazyText([&] {
                         return unconsumedEventText.opening + mTypeNames.shortName(typeid(event)) +
                                unconsumedEventText.middle + currentStateNames() + "]";
                     }),
                     mTraceLevel);
        logCurrentState();
    }

    // The machine's own name cache, for its reactions' lines (discardal's); only for use while
    // an event is being delivered, under the machine's lock.
    TypeNames& typeNames() { return mTypeNames; }

    void logCurrentState() {
        stateLogging(mName, LazyText([&] { return currentStateOpening + currentStateNames() + "]"; }),
                     mTraceLevel);
    }

    // "1: {Outer::Inner} 2: {Other} " for each active innermost state; empty when none is active.
    std::string currentStateNames() const {
        const std::lock_guard<Lock> lock(mMutex);
        std::string names;
        appendStateNames(names);
        return names;
    }

private:
    // Builds "<opening><event name><middle><state names>]" in mLine and returns it. mLine keeps
    // its capacity from line to line, so once it has grown an event's two lines allocate
    // nothing. Only under mMutex; the line is written before the next one is built, also when a
    // reaction logs a line of its own in between.
    template <class Event>
    const std::string& eventLine(const char* opening, const Event& event, const char* middle) {
        mLine.assign(opening);
        mLine += mTypeNames.shortName(typeid(event));
        mLine += middle;
        appendStateNames(mLine);
        mLine += ']';
        return mLine;
    }

    void appendStateNames(std::string& names) const {
        int number = 0;
        for (auto state = this->state_begin(); state != this->state_end(); ++state) {
            names += std::to_string(++number);
            names += stateListOpening;
            names += mTypeNames.statePath(*state);
            names += stateListClosing;
        }
    }

    std::string mName;
    int mTraceLevel;
    std::shared_ptr<Owner> mStrongOwner;
    std::weak_ptr<Owner> mWeakOwner;
    // Guards the delivery of events and, with it, the name cache.
    mutable Lock mMutex;
    mutable TypeNames mTypeNames;
    // The buffer of eventLine, guarded by mMutex.
    std::string mLine;
};

} // namespace tarn::lang
