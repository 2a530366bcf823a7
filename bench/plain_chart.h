// The error handler's statechart once more, on a plain boost::statechart::state_machine: the
// same states, events, reactions and owner calls, without the logged base's lines, lock and
// owner check. The chart benchmark compares the real machine with this one to show what the
// base adds to each event.
//
// Events dropped by a discardal in the real chart are dropped here by a custom reaction that
// only discards, which is what discardal does when its line is not written.
#pragma once

#include <recording_owner.h>

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/deferral.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/state_machine.hpp>
#include <boost/statechart/transition.hpp>

#include <cstdint>
#include <memory>
#include <utility>

namespace tarn::bench::plain {

namespace sc = boost::statechart;
using dvcprx::dalt_mirel::ErrorHandler;
using dvcprx::dalt_mirel::SystemState;

struct EvErrorAdded : sc::event<EvErrorAdded> {};
struct EvErrorRemoved : sc::event<EvErrorRemoved> {};
struct EvNotifySystemState : sc::event<EvNotifySystemState> {
    // Events are passed by const reference, so a reaction can read the state carried here but
    // cannot change it.
    explicit EvNotifySystemState(SystemState notified) : state(notified) {}
    SystemState state;
};
struct EvRequestSystemState : sc::event<EvRequestSystemState> {
    explicit EvRequestSystemState(SystemState requested) : state(requested) {}
    SystemState state;
};
struct EvSoftswitchPressed : sc::event<EvSoftswitchPressed> {};
struct EvPreparedForOff : sc::event<EvPreparedForOff> {};
struct EvStop : sc::event<EvStop> {};

// The iEv events are listed only by the inner states and Stopped, not by Container. An active
// state that does not list one lets it drop, as PrepareForOff does with iEvFirstErrorAdded.
struct iEvFirstErrorAdded : sc::event<iEvFirstErrorAdded> {};
struct iEvLastErrorRemoved : sc::event<iEvLastErrorRemoved> {};
// Carries no state of its own. A reaction that reads Container's requestedState after a deferral
// sees the last value stored, not the one from the time of posting.
struct iEvReqState : sc::event<iEvReqState> {};
struct iEvCurState : sc::event<iEvCurState> {};

// Declared ahead because the machine, Container's initial state and the transitions name these
// types before their definitions.
struct Container;
struct NoErrorPresent;
struct PrepareForOff;
struct ErrorPresent;
struct Stopped;

// Construction enters no state. The machine needs initiate(), which enters Container and then
// NoErrorPresent.
class PlainMachine : public sc::state_machine<PlainMachine, Container> {
public:
    explicit PlainMachine(std::shared_ptr<ErrorHandler> owner) : mOwner(std::move(owner)) {}
    // Exit actions are state destructors, so the active states must go while mOwner still exists.
    // Left to the base destructor, they would run after this class's members are gone.
    ~PlainMachine() override { terminate(); }

    // Returned by reference so that a reaction's call does not touch the reference count.
    const std::shared_ptr<ErrorHandler>& getOwner() const { return mOwner; }

private:
    std::shared_ptr<ErrorHandler> mOwner;
};

// clang-format off
struct Container : sc::state<Container, PlainMachine, NoErrorPresent> {
    using reactions = boost::mpl::list<
        sc::custom_reaction<EvErrorAdded>,
        sc::custom_reaction<EvErrorRemoved>,
        sc::transition<EvStop, Stopped>,
        sc::custom_reaction<EvRequestSystemState>,
        sc::custom_reaction<EvNotifySystemState>>;

    explicit Container(my_context ctx);

    sc::result react(const EvErrorAdded&);
    sc::result react(const EvErrorRemoved&);
    sc::result react(const EvRequestSystemState& event);
    sc::result react(const EvNotifySystemState& event);

    // These fields live as long as Container, so they survive moves between its inner states and
    // end with EvStop. They have no initializers here, so nothing may read them before the
    // constructor has set them.
    std::int32_t nErrors;
    SystemState requestedState;
    SystemState currentState;
};

    struct NoErrorPresent : sc::state<NoErrorPresent, Container> {
        using reactions = boost::mpl::list<
            sc::custom_reaction<EvSoftswitchPressed>,
            sc::custom_reaction<iEvFirstErrorAdded>,
            sc::custom_reaction<iEvReqState>,
            sc::custom_reaction<iEvCurState>>;

        explicit NoErrorPresent(my_context ctx);

        sc::result react(const EvSoftswitchPressed&);
        sc::result react(const iEvFirstErrorAdded&);
        sc::result react(const iEvReqState&);
        sc::result react(const iEvCurState&);
    };

    // Holds back the three deferred events until the state is left. If iEvLastErrorRemoved arrives
    // before EvPreparedForOff, it waits, the transition enters ErrorPresent, and that state then
    // reacts to it.
    struct PrepareForOff : sc::state<PrepareForOff, Container> {
        using reactions = boost::mpl::list<
            sc::custom_reaction<EvSoftswitchPressed>,
            sc::deferral<iEvLastErrorRemoved>,
            sc::deferral<iEvReqState>,
            sc::deferral<iEvCurState>,
            sc::transition<EvPreparedForOff, ErrorPresent>>;

        explicit PrepareForOff(my_context ctx);

        sc::result react(const EvSoftswitchPressed&) { return discard_event(); }
    };

    struct ErrorPresent : sc::state<ErrorPresent, Container> {
        using reactions = boost::mpl::list<
            sc::custom_reaction<EvSoftswitchPressed>,
            sc::custom_reaction<iEvLastErrorRemoved>,
            sc::custom_reaction<iEvReqState>,
            sc::custom_reaction<iEvCurState>,
            sc::custom_reaction<EvPreparedForOff>>;

        explicit ErrorPresent(my_context ctx);
        // Runs on every exit, including EvStop and terminate(). Inner states are destroyed first,
        // so Container's fields can still be read here.
        ~ErrorPresent();

        sc::result react(const EvSoftswitchPressed&);
        sc::result react(const iEvLastErrorRemoved&);
        sc::result react(const iEvReqState&);
        sc::result react(const iEvCurState&);
        // A second EvPreparedForOff, after the one that led here from PrepareForOff, changes
        // nothing.
        sc::result react(const EvPreparedForOff&) { return discard_event(); }
    };

// Has no way out: no reaction leaves it. EvRequestSystemState, EvNotifySystemState and
// EvPreparedForOff are not listed, so Boost finds no reaction and drops them by default.
struct Stopped : sc::simple_state<Stopped, PlainMachine> {
    using reactions = boost::mpl::list<
        sc::custom_reaction<EvSoftswitchPressed>,
        sc::custom_reaction<EvErrorAdded>,
        sc::custom_reaction<EvErrorRemoved>,
        sc::custom_reaction<iEvFirstErrorAdded>,
        sc::custom_reaction<iEvLastErrorRemoved>,
        sc::custom_reaction<iEvReqState>,
        sc::custom_reaction<iEvCurState>,
        sc::custom_reaction<EvStop>>;

    // One template serves each custom reaction in the list, so a newly listed event is discarded
    // too unless it gets its own overload.
    template <class Event> sc::result react(const Event&) { return discard_event(); }
};
// clang-format on

} // namespace tarn::bench::plain
