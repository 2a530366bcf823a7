// The part of the error handler's statechart that one relayed request passes through, on any
// Boost.Statechart machine base: Container stores the requested state and posts iEvReqState
// (a custom reaction), and NoErrorPresent answers it with the owner's requestSystemState (a
// custom reaction). These are the states, reactions and reaction kinds on a relayed request's
// road, and nothing else, so the plain-chart floor and the Boost peer (PeerRelay.h) do the
// Statechart work of a relayed request; the states list no reactions the request never reaches.
//
//   class Machine : public sc::state_machine<Machine, relay::Container<Machine>> {
//   public:
//       void requestSystemState(SystemState state); // the reaction's outgoing call
//   };
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/state.hpp>

namespace tarn::bench::relay {

namespace sc = boost::statechart;
using dvcprx::dalt_mirel::SystemState;

struct EvRequestSystemState : sc::event<EvRequestSystemState> {
    explicit EvRequestSystemState(SystemState requested) : state(requested) {}
    SystemState state;
};
struct iEvReqState : sc::event<iEvReqState> {};

template <class Machine> struct NoErrorPresent;

// The inner initial state is given as a one-element list: given bare, Boost would look into the
// template before Container is complete.
template <class Machine>
struct Container : sc::state<Container<Machine>, Machine, boost::mpl::list<NoErrorPresent<Machine>>> {
    using Base = sc::state<Container<Machine>, Machine, boost::mpl::list<NoErrorPresent<Machine>>>;
    using reactions = sc::custom_reaction<EvRequestSystemState>;

    explicit Container(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const EvRequestSystemState& event) {
        requestedState = event.state;
        this->post_event(iEvReqState());
        return this->discard_event();
    }

    SystemState requestedState = dvcprx::dalt_mirel::SystemStateSleep;
};

template <class Machine> struct NoErrorPresent : sc::state<NoErrorPresent<Machine>, Container<Machine>> {
    using Base = sc::state<NoErrorPresent<Machine>, Container<Machine>>;
    using reactions = sc::custom_reaction<iEvReqState>;

    explicit NoErrorPresent(typename Base::my_context ctx) : Base(ctx) {}

    sc::result react(const iEvReqState&) {
        this->outermost_context().requestSystemState(
            this->template context<Container<Machine>>().requestedState);
        return this->discard_event();
    }
};

} // namespace tarn::bench::relay
