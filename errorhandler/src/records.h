// The dictionary of what the module writes: each of its trace lines (level, format, field names),
// each fatal record, and the names of the chart's states and events. The module writes through
// these constants and the tools that read its output (trace reader, simulator, checker, explorer)
// read through them, so a text is spelt in one place.
//
// The state machine base's own lines (processed, unconsumed, discarded events, the current state)
// are the support library's, in tarnlang_statechart_lines.h; their event and state names are the
// ones listed here.
//
// The names of states and events come from the chart's own types. The lists below are checked
// against the chart at compile time: an event that a listed state reacts to, defers or discards,
// and a state that one of them enters, encloses or starts in, must be listed, so a new one cannot
// be left out.
#pragma once

#include "errorstate.h"

#include <active_object.h>
#include <tarnlang_statechart_lines.h>
#include <tarnlang_static_type_name.h>
#include <tarnlang_trace_line.h>

#include <boost/mpl/empty.hpp>
#include <boost/mpl/front.hpp>
#include <boost/mpl/list.hpp>
#include <boost/mpl/pop_front.hpp>
#include <boost/statechart/event_base.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tarn::dvcprx::dalt_mirel::records {

// The lifecycle steps, each at level 1, its text the step's name.
inline constexpr lang::TraceLine<0> initModule{1, "initModule", {}};
inline constexpr lang::TraceLine<0> registerModule{1, "registerModule", {}};
inline constexpr lang::TraceLine<0> connectModule{1, "connectModule", {}};
inline constexpr lang::TraceLine<0> stopModule{1, "stopModule", {}};
inline constexpr lang::TraceLine<0> disconnectModule{1, "disconnectModule", {}};
inline constexpr std::array<const lang::TraceLine<0>*, 5> lifecycleSteps{
    &initModule, &registerModule, &connectModule, &stopModule, &disconnectModule};

// The field names of the lines below.
inline constexpr char nErrorsField[] = "nErrors";
inline constexpr char stateField[] = "state";

// Container's reactions: the count after an error came or went, and a system state stored.
inline constexpr lang::TraceLine<1> errorAdded{2, "EvErrorAdded [nErrors=%d]", {nErrorsField}};
inline constexpr lang::TraceLine<1> errorRemoved{2, "EvErrorRemoved [nErrors=%d]", {nErrorsField}};
inline constexpr lang::TraceLine<1> stateRequested{2, "EvRequestSystemState [state=%s]", {stateField}};
inline constexpr lang::TraceLine<1> stateNotified{2, "EvNotifySystemState [state=%s]", {stateField}};

// The handler's requests to the controller, written as the request leaves.
inline constexpr lang::TraceLine<1> systemStateRequest{
    2, "ErrorHandler::requestSystemState [state=%s]", {stateField}};
inline constexpr lang::TraceLine<0> engineRebootRequest{2, "ErrorHandler::requestEngineReboot", {}};

// A fatal record's text, and whether it refuses the call that wrote it: a precondition of the
// call did not hold, and the call was dropped. A notification without a client, the inner data's
// access check and a platform that answers with nothing refuse no call of their own.
struct FatalRecord {
    const char* text;
    bool refusesCall;
};

// A lifecycle step's precondition that does not hold. "mStateMachine not set" is also written
// for an event that comes before the machine exists; the log cannot tell the two apart.
inline constexpr FatalRecord handlerAlreadySet{"mErrorHandler already set", true};
inline constexpr FatalRecord handlerNotSet{"mErrorHandler not set", true};
inline constexpr FatalRecord machineAlreadySet{"mStateMachine already set", true};
inline constexpr FatalRecord machineNotSet{"mStateMachine not set", true};
inline constexpr FatalRecord weltAlreadySet{"mWelt already set", true};
inline constexpr FatalRecord weltNotSet{"mWelt not set", true};
inline constexpr FatalRecord machineAlreadyStopped{"mStateMachine already stopped", true};
// The client: a second one is refused (and replaces the first); without one a notification is
// dropped.
inline constexpr FatalRecord clientAlreadySet{"mClient already set", true};
inline constexpr FatalRecord clientNotSet{"mClient not set", false};
// A write to an error set that is not open is dropped.
inline constexpr FatalRecord errorSetNotSet{"mErrorSet not set", false};
inline constexpr FatalRecord secondaryErrorSetNotSet{"mSecondaryErrorSet not set", false};
// A platform service that answers with nothing, named by the call; the handler does without it.
inline constexpr FatalRecord noConnection{"IWelt::Connect returned null", false};
inline constexpr FatalRecord noErrorSet{"openErrorSet returned null", false};
inline constexpr FatalRecord noSecondaryErrorSet{"openSecondaryErrorSet returned null", false};
inline constexpr FatalRecord noConnector{"IConnector::getConnector returned null", false};
inline constexpr FatalRecord noControllerState{"getControllerState returned null", false};
// The inner data's access check; the process ends after the record.
inline constexpr FatalRecord innerDataUnbound{iface::ao::unboundInnerData, false};
inline constexpr FatalRecord wrongThread{iface::ao::wrongThreadAccess, false};

inline constexpr std::array<const FatalRecord*, 18> fatalRecords{&handlerAlreadySet,
                                                                 &handlerNotSet,
                                                                 &machineAlreadySet,
                                                                 &machineNotSet,
                                                                 &weltAlreadySet,
                                                                 &weltNotSet,
                                                                 &machineAlreadyStopped,
                                                                 &clientAlreadySet,
                                                                 &clientNotSet,
                                                                 &errorSetNotSet,
                                                                 &secondaryErrorSetNotSet,
                                                                 &noConnection,
                                                                 &noErrorSet,
                                                                 &noSecondaryErrorSet,
                                                                 &noConnector,
                                                                 &noControllerState,
                                                                 &innerDataUnbound,
                                                                 &wrongThread};

// The fatal record with that text, or null.
inline const FatalRecord* fatalRecord(std::string_view text) {
    for (const FatalRecord* record : fatalRecords) {
        if (text == record->text) {
            return record;
        }
    }
    return nullptr;
}

template <class... Types> struct TypeList {};

using Events =
    TypeList<EvErrorAdded, EvErrorRemoved, EvNotifySystemState, EvRequestSystemState, EvSoftswitchPressed,
             EvPreparedForOff, EvStop, iEvFirstErrorAdded, iEvLastErrorRemoved, iEvReqState, iEvCurState>;
// Outer states before the states they enclose; the leaves in the order in which the tools list
// them.
using States = TypeList<Container, NoErrorPresent, PrepareForOff, ErrorPresent, Stopped>;

// The name that the state machine's lines write for a state or an event of the chart.
template <class T> inline constexpr std::string_view nameOf = lang::staticShortName<T>();

namespace detail {

template <class T, class List> struct Contains;
template <class T, class... Listed>
struct Contains<T, TypeList<Listed...>> : std::bool_constant<(std::is_same_v<T, Listed> || ...)> {};

template <class... T> constexpr std::array<std::string_view, sizeof...(T)> namesOf(TypeList<T...>) {
    return {nameOf<T>...};
}

// What a state's reaction names: the event it handles and the state it enters (void: none). A
// reaction of another kind has no entry here and stops the compilation, to be added.
template <class Reaction> struct ReactionNames;
template <class Event> struct ReactionNames<sc::custom_reaction<Event>> {
    using event = Event;
    using target = void;
};
template <class Event> struct ReactionNames<sc::deferral<Event>> {
    using event = Event;
    using target = void;
};
template <class Event> struct ReactionNames<lang::discardal<Event>> {
    using event = Event;
    using target = void;
};
template <class Event, class Target, class Context, void (Context::*Action)(const Event&)>
struct ReactionNames<sc::transition<Event, Target, Context, Action>> {
    using event = Event;
    using target = Target;
};

template <class Most, class Context, class Inner, sc::history_mode History>
Context contextOf(const sc::simple_state<Most, Context, Inner, History>*);
template <class Most, class Context, class Inner, sc::history_mode History>
Inner initialInnerOf(const sc::simple_state<Most, Context, Inner, History>*);
template <class State> using ContextOf = decltype(contextOf(static_cast<const State*>(nullptr)));
template <class State> using InitialInnerOf = decltype(initialInnerOf(static_cast<const State*>(nullptr)));

template <class State> constexpr bool listedState() {
    return Contains<State, States>::value;
}

template <class Reactions> constexpr bool reactionsListed() {
    if constexpr (boost::mpl::empty<Reactions>::value) {
        return true;
    } else {
        using Names = ReactionNames<typename boost::mpl::front<Reactions>::type>;
        using Target = typename Names::target;
        return Contains<typename Names::event, Events>::value &&
               (std::is_void_v<Target> || listedState<Target>()) &&
               reactionsListed<typename boost::mpl::pop_front<Reactions>::type>();
    }
}

template <class State> constexpr bool stateListed() {
    using Context = ContextOf<State>;
    using Inner = InitialInnerOf<State>;
    return reactionsListed<typename State::reactions>() &&
           (std::is_same_v<Context, ErrorHandlerStateMachine> || listedState<Context>()) &&
           (std::is_same_v<Inner, boost::mpl::list<>> || listedState<Inner>());
}

template <class... State> constexpr bool chartListed(TypeList<State...>) {
    return (stateListed<State>() && ...);
}

template <class State, class... Other> constexpr bool encloses(TypeList<Other...>) {
    return (std::is_same_v<ContextOf<Other>, State> || ...);
}

template <class... State> constexpr std::size_t leafCount(TypeList<State...> states) {
    return ((encloses<State>(states) ? 0U : 1U) + ...);
}

template <class... State> constexpr auto leafNames(TypeList<State...> states) {
    std::array<std::string_view, leafCount(States{})> names{};
    std::size_t at = 0;
    ((encloses<State>(states) ? void() : void(names[at++] = nameOf<State>)), ...);
    return names;
}

template <class... Event>
std::optional<std::string_view> eventNameIn(const sc::event_base& event, TypeList<Event...>) {
    std::optional<std::string_view> name;
    static_cast<void>(
        ((event.dynamic_type() == Event::static_type() && (name = nameOf<Event>, true)) || ...));
    return name;
}

template <class Name, std::size_t N>
constexpr bool among(const Name& name, const std::array<std::string_view, N>& names) {
    for (const std::string_view listed : names) {
        if (listed == name) {
            return true;
        }
    }
    return false;
}

} // namespace detail

// Container's reaction lines, each with the event that it follows; a line begins with the name.
struct ReactionLine {
    std::string_view event;
    const lang::TraceLine<1>* line;
};
inline constexpr std::array<ReactionLine, 4> reactionLines{{{nameOf<EvErrorAdded>, &errorAdded},
                                                            {nameOf<EvErrorRemoved>, &errorRemoved},
                                                            {nameOf<EvRequestSystemState>, &stateRequested},
                                                            {nameOf<EvNotifySystemState>, &stateNotified}}};

namespace detail {
constexpr bool namedByTheirEvents() {
    for (const ReactionLine& reaction : reactionLines) {
        const std::string_view format = reaction.line->format;
        if (format.substr(0, reaction.event.size()) != reaction.event ||
            format.substr(reaction.event.size(), 2) != " [") {
            return false;
        }
    }
    return true;
}
} // namespace detail

static_assert(detail::chartListed(States{}) && detail::listedState<Container>(),
              "a state or an event of the chart is missing from the lists of the module's records");
static_assert(detail::namedByTheirEvents(), "a reaction line begins with the name of its event");

inline constexpr auto eventNames = detail::namesOf(Events{});
inline constexpr auto stateNames = detail::namesOf(States{});
// The states without inner states, in the order of States.
inline constexpr auto leafStateNames = detail::leafNames(States{});

inline bool isEventName(std::string_view name) {
    return detail::among(name, eventNames);
}
inline bool isStateName(std::string_view name) {
    return detail::among(name, stateNames);
}

// The name of an event's dynamic type, or nothing for an event that is not the chart's.
inline std::optional<std::string_view> eventName(const sc::event_base& event) {
    return detail::eventNameIn(event, Events{});
}

} // namespace tarn::dvcprx::dalt_mirel::records
