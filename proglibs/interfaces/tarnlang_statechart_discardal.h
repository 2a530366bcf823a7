// discardal<Event>: a Boost.Statechart reaction that drops an event with a trace line, so that
// every event a state ignores is named in its reaction list:
//
//   typedef boost::mpl::list<
//       sc::custom_reaction<EvA>,
//       tarn::lang::discardal<EvB>,
//       sc::transition<EvC, Other> > reactions;
//
// The line, at level 2, reads "Discarded event <event type> in state <state type>" with the
// full type names. The state's machine is a tarn::lang::StateMachine, whose name cache it uses.
#pragma once

#include "tarnlang_statechart_lines.h"
#include "tarnlang_type_names.h"

#include <boost/statechart/result.hpp>

#include <typeinfo>

namespace tarn::lang {

template <class Event> struct discardal {
    template <class State, class EventBase, class IdType>
    static boost::statechart::detail::reaction_result react(State& state, const EventBase& event,
                                                            const IdType& eventType) {
        if (!(eventType == Event::static_type())) {
            return boost::statechart::detail::no_reaction;
        }
        TypeNames& names = state.outermost_context().typeNames();
        TARN_TRACE_LINE(discardedEvent, names.fullName(typeid(event)), names.fullName(typeid(State)));
        return boost::statechart::detail::result_utility::get_result(state.discard_event());
    }
};

} // namespace tarn::lang
