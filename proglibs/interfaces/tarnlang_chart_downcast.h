// Boost.Statechart's downcasts for charts on ChartAllocator (tarnlang_chart_allocator.h): the
// same checked cast, with the check's dynamic_cast run only when the object's type is not the
// target's exact type.
//
// Statechart casts every state, event and machine to its most derived type with
// polymorphic_downcast, whose check is a BOOST_ASSERT around a dynamic_cast. The assertion
// handler is enabled, so the check stays in release builds, and there it is the largest part of
// a cheap event's cost. The target is nearly always the object's own type, which a typeid
// comparison confirms at once; only otherwise does the dynamic_cast decide. A failed check is
// the same BOOST_ASSERT as Boost's, and reaches the assertion handler as Boost's does.
//
// Statechart calls polymorphic_downcast unqualified from namespace boost::statechart, so the
// overloads below join Boost's by argument-dependent lookup when Statechart's templates are
// instantiated. That lookup happens where the chart is used, which is after this header
// whatever order Boost's headers were included in: a chart on ChartAllocator cannot be named
// without tarnlang_chart_allocator.h, which includes this file. Each overload is more
// specialised than Boost's (it names Statechart's class) and is chosen only for a chart on
// ChartAllocator, so a chart on any other allocator keeps Boost's cast in every translation unit
// alike.
#pragma once

#include <boost/assert.hpp>
#include <boost/config.hpp>
#include <boost/polymorphic_cast.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/event_base.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state_machine.hpp>

#include <type_traits>
#include <typeinfo>

namespace tarn::lang {

template <class T> class ChartAllocator;

namespace downcast {

template <class Allocator> struct IsChartAllocator : std::false_type {};
template <class T> struct IsChartAllocator<ChartAllocator<T>> : std::true_type {};

template <class Target> using Pointee = std::remove_cv_t<std::remove_pointer_t<Target>>;

// Whether an event type was declared on ChartAllocator.
template <class MostDerived, class T>
std::true_type onChartAllocator(const boost::statechart::event<MostDerived, ChartAllocator<T>>*);
std::false_type onChartAllocator(const void*);
template <class Event>
constexpr bool isPooledEvent = decltype(onChartAllocator(static_cast<const Event*>(nullptr)))::value;

template <class Machine>
constexpr bool isPooledMachine = IsChartAllocator<typename Machine::allocator_type>::value;

// Boost's check, for an object whose type is not the target's own; out of line, so that the
// common case below stays small enough to inline at each of Statechart's many casts (one per
// reaction tried).
template <class Target, class Source> BOOST_NOINLINE void checkedAcrossTypes(Source* object) {
    BOOST_ASSERT(typeid(*object) == typeid(Pointee<Target>) || dynamic_cast<Target>(object) == object);
}

// Within one binary a class has one type_info, so comparing their addresses settles the common
// case; the full comparison and the dynamic_cast decide the rest.
template <class Target, class Source> BOOST_FORCEINLINE Target checked(Source* object) {
    if (&typeid(*object) != &typeid(Pointee<Target>)) {
        checkedAcrossTypes<Target>(object);
    }
    return static_cast<Target>(object);
}

} // namespace downcast
} // namespace tarn::lang

namespace boost::statechart {

// Statechart's headers that come after this one find these overloads by ordinary lookup, which
// would hide Boost's own cast for every other chart; with it beside them, both orders give the
// same candidates.
using ::boost::polymorphic_downcast;

// A state: chosen when the state's machine is on ChartAllocator.
template <class Target, class MostDerived, class Context, class InnerInitial, history_mode historyMode>
std::enable_if_t<tarn::lang::downcast::isPooledMachine<typename simple_state<
                     MostDerived, Context, InnerInitial, historyMode>::outermost_context_type>,
                 Target>
polymorphic_downcast(simple_state<MostDerived, Context, InnerInitial, historyMode>* state) {
    return tarn::lang::downcast::checked<Target>(state);
}

template <class Target, class MostDerived, class Context, class InnerInitial, history_mode historyMode>
std::enable_if_t<tarn::lang::downcast::isPooledMachine<typename simple_state<
                     MostDerived, Context, InnerInitial, historyMode>::outermost_context_type>,
                 Target>
polymorphic_downcast(const simple_state<MostDerived, Context, InnerInitial, historyMode>* state) {
    return tarn::lang::downcast::checked<Target>(state);
}

// The machine itself.
template <class Target, class MostDerived, class InitialState, class Allocator, class Translator>
std::enable_if_t<tarn::lang::downcast::IsChartAllocator<Allocator>::value, Target>
polymorphic_downcast(state_machine<MostDerived, InitialState, Allocator, Translator>* machine) {
    return tarn::lang::downcast::checked<Target>(machine);
}

template <class Target, class MostDerived, class InitialState, class Allocator, class Translator>
std::enable_if_t<tarn::lang::downcast::IsChartAllocator<Allocator>::value, Target>
polymorphic_downcast(const state_machine<MostDerived, InitialState, Allocator, Translator>* machine) {
    return tarn::lang::downcast::checked<Target>(machine);
}

// An event as its own class (its clone).
template <class Target, class MostDerived, class Allocator>
std::enable_if_t<tarn::lang::downcast::IsChartAllocator<Allocator>::value, Target>
polymorphic_downcast(const event<MostDerived, Allocator>* event) {
    return tarn::lang::downcast::checked<Target>(event);
}

// An event handed to a reaction as its base: chosen when the target event is on ChartAllocator.
template <class Target>
std::enable_if_t<tarn::lang::downcast::isPooledEvent<tarn::lang::downcast::Pointee<Target>>, Target>
polymorphic_downcast(const event_base* event) {
    return tarn::lang::downcast::checked<Target>(event);
}

} // namespace boost::statechart
