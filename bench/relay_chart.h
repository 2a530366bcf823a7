// The part of the error handler's statechart that one relayed request passes through, on any
// Boost.Statechart machine base: Container stores the requested state and posts iEvReqState
// (a custom reaction), and NoErrorPresent answers it with the owner's requestSystemState (a
// custom reaction). Both states list the reactions of the error handler's Container and
// NoErrorPresent, in the same order and of the same kinds, because Boost's dispatch walks a
// state's list until it finds the event's reaction; the reactions that a relayed request never
// reaches do nothing, and tests/chart/relay_chart_test.cpp holds the lists to the module's. So
// the plain-chart floor and the Boost peer (PeerRelay.h) do the Statechart work of a relayed
// request; the other states of the chart are left out, apart from Stopped, the target of
// Container's one transition, which is never entered.
//
// The events are a parameter: the module's own (ModuleEvents, on the chart pool with its
// downcasts) for the plain-chart floor, the same events on Boost's default allocator
// (BoostEvents) for the peer, which is built as a Boost user would build it.
//
//   class Machine : public sc::state_machine<Machine, relay::Container<Machine, relay::ModuleEvents>,
//                                            tarn::lang::ChartAllocator<void>> {
//   public:
//       void requestSystemState(SystemState state); // the reaction's outgoing call
//   };
#pragma once

#include <errorstate.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/transition.hpp>

namespace tarn::bench::relay {

namespace sc = boost::statechart;
using dvcprx::dalt_mirel::SystemState;

// The module's own events: with them the chart below differs from the module's only in what it
// leaves out.
struct ModuleEvents {
    using EvErrorAdded = dvcprx::dalt_mirel::EvErrorAdded;
    using EvErrorRemoved = dvcprx::dalt_mirel::EvErrorRemoved;
    using EvNotifySystemState = dvcprx::dalt_mirel::EvNotifySystemState;
    using EvRequestSystemState = dvcprx::dalt_mirel::EvRequestSystemState;
    using EvSoftswitchPressed = dvcprx::dalt_mirel::EvSoftswitchPressed;
    using EvStop = dvcprx::dalt_mirel::EvStop;
    using iEvCurState = dvcprx::dalt_mirel::iEvCurState;
    using iEvFirstErrorAdded = dvcprx::dalt_mirel::iEvFirstErrorAdded;
    using iEvReqState = dvcprx::dalt_mirel::iEvReqState;
};

// The same events as plain Boost.Statechart events.
struct BoostEvents {
    struct EvErrorAdded : sc::event<EvErrorAdded> {};
    struct EvErrorRemoved : sc::event<EvErrorRemoved> {};
    struct EvNotifySystemState : sc::event<EvNotifySystemState> {
        explicit EvNotifySystemState(SystemState notified) : state(notified) {}
        SystemState state;
    };
    struct EvRequestSystemState : sc::event<EvRequestSystemState> {
        explicit EvRequestSystemState(SystemState requested) : state(requested) {}
        SystemState state;
    };
    struct EvSoftswitchPressed : sc::event<EvSoftswitchPressed> {};
    struct EvStop : sc::event<EvStop> {};
    struct iEvCurState : sc::event<iEvCurState> {};
    struct iEvFirstErrorAdded : sc::event<iEvFirstErrorAdded> {};
    struct iEvReqState : sc::event<iEvReqState> {};
};

template <class Machine, class Events> struct NoErrorPresent;
template <class Machine> struct Stopped;

// The inner initial state is given as a one-element list: given bare, Boost would look into the
// template before Container is complete.
template <class Machine, class Events>
struct Container
    : sc::state<Container<Machine, Events>, Machine, boost::mpl::list<NoErrorPresent<Machine, Events>>> {
    using Base =
        sc::state<Container<Machine, Events>, Machine, boost::mpl::list<NoErrorPresent<Machine, Events>>>;
    using EvErrorAdded = typename Events::EvErrorAdded;
    using EvErrorRemoved = typename Events::EvErrorRemoved;
    using EvNotifySystemState = typename Events::EvNotifySystemState;
    using EvRequestSystemState = typename Events::EvRequestSystemState;
    using reactions =
        boost::mpl::list<sc::custom_reaction<EvErrorAdded>, sc::custom_reaction<EvErrorRemoved>,
                         sc::transition<typename Events::EvStop, Stopped<Machine>>,
                         sc::custom_reaction<EvRequestSystemState>, sc::custom_reaction<EvNotifySystemState>>;

    explicit Container(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const EvErrorAdded&) { return this->discard_event(); }
    sc::result react(const EvErrorRemoved&) { return this->discard_event(); }
    sc::result react(const EvNotifySystemState&) { return this->discard_event(); }

    sc::result react(const EvRequestSystemState& event) {
        requestedState = event.state;
        this->post_event(typename Events::iEvReqState());
        return this->discard_event();
    }

    SystemState requestedState = dvcprx::dalt_mirel::SystemStateSleep;
};

template <class Machine, class Events>
struct NoErrorPresent : sc::state<NoErrorPresent<Machine, Events>, Container<Machine, Events>> {
    using Base = sc::state<NoErrorPresent<Machine, Events>, Container<Machine, Events>>;
    using EvSoftswitchPressed = typename Events::EvSoftswitchPressed;
    using iEvFirstErrorAdded = typename Events::iEvFirstErrorAdded;
    using iEvReqState = typename Events::iEvReqState;
    using iEvCurState = typename Events::iEvCurState;
    using reactions =
        boost::mpl::list<sc::custom_reaction<EvSoftswitchPressed>, sc::custom_reaction<iEvFirstErrorAdded>,
                         sc::custom_reaction<iEvReqState>, sc::custom_reaction<iEvCurState>>;

    explicit NoErrorPresent(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const EvSoftswitchPressed&) { return this->discard_event(); }
    sc::result react(const iEvFirstErrorAdded&) { return this->discard_event(); }
    sc::result react(const iEvCurState&) { return this->discard_event(); }

    sc::result react(const iEvReqState&) {
        this->outermost_context().requestSystemState(
            this->template context<Container<Machine, Events>>().requestedState);
        return this->discard_event();
    }
};

template <class Machine> struct Stopped : sc::simple_state<Stopped<Machine>, Machine> {};

} // namespace tarn::bench::relay
