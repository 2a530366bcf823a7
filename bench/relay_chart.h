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
//   class Machine : public sc::state_machine<Machine, relay::Container<Machine>> {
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

// The module's own events: the chart below differs from the module's only in what it leaves out.
using dvcprx::dalt_mirel::EvErrorAdded;
using dvcprx::dalt_mirel::EvErrorRemoved;
using dvcprx::dalt_mirel::EvNotifySystemState;
using dvcprx::dalt_mirel::EvRequestSystemState;
using dvcprx::dalt_mirel::EvSoftswitchPressed;
using dvcprx::dalt_mirel::EvStop;
using dvcprx::dalt_mirel::iEvCurState;
using dvcprx::dalt_mirel::iEvFirstErrorAdded;
using dvcprx::dalt_mirel::iEvReqState;

template <class Machine> struct NoErrorPresent;
template <class Machine> struct Stopped;

// The inner initial state is given as a one-element list: given bare, Boost would look into the
// template before Container is complete.
template <class Machine>
struct Container : sc::state<Container<Machine>, Machine, boost::mpl::list<NoErrorPresent<Machine>>> {
    using Base = sc::state<Container<Machine>, Machine, boost::mpl::list<NoErrorPresent<Machine>>>;
    using reactions =
        boost::mpl::list<sc::custom_reaction<EvErrorAdded>, sc::custom_reaction<EvErrorRemoved>,
                         sc::transition<EvStop, Stopped<Machine>>, sc::custom_reaction<EvRequestSystemState>,
                         sc::custom_reaction<EvNotifySystemState>>;

    explicit Container(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const EvErrorAdded&) { return this->discard_event(); }
    sc::result react(const EvErrorRemoved&) { return this->discard_event(); }
    sc::result react(const EvNotifySystemState&) { return this->discard_event(); }

    sc::result react(const EvRequestSystemState& event) {
        requestedState = event.state;
        this->post_event(iEvReqState());
        return this->discard_event();
    }

    SystemState requestedState = dvcprx::dalt_mirel::SystemStateSleep;
};

template <class Machine> struct NoErrorPresent : sc::state<NoErrorPresent<Machine>, Container<Machine>> {
    using Base = sc::state<NoErrorPresent<Machine>, Container<Machine>>;
    using reactions =
        boost::mpl::list<sc::custom_reaction<EvSoftswitchPressed>, sc::custom_reaction<iEvFirstErrorAdded>,
                         sc::custom_reaction<iEvReqState>, sc::custom_reaction<iEvCurState>>;

    explicit NoErrorPresent(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const EvSoftswitchPressed&) { return this->discard_event(); }
    sc::result react(const iEvFirstErrorAdded&) { return this->discard_event(); }
    sc::result react(const iEvCurState&) { return this->discard_event(); }

    sc::result react(const iEvReqState&) {
        this->outermost_context().requestSystemState(
            this->template context<Container<Machine>>().requestedState);
        return this->discard_event();
    }
};

template <class Machine> struct Stopped : sc::simple_state<Stopped<Machine>, Machine> {};

} // namespace tarn::bench::relay
