// The benchmarks' relay chart (bench/relay_chart.h) lists, for the two states it copies, the
// reactions of the module's chart: the same events, in the same order, with reactions of the
// same kinds. Boost's dispatch walks a state's list until it finds the event's reaction, so a
// list that drifted would make the benchmarks' floor and peer do other work than the module.
#include <errorstate.h>
#include <relay_chart.h>

#include <boost/mpl/equal.hpp>
#include <boost/mpl/placeholders.hpp>
#include <boost/mpl/transform.hpp>
#include <boost/statechart/state_machine.hpp>

#include <gtest/gtest.h>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

namespace mpl = boost::mpl;
namespace relay = tarn::bench::relay;

enum class Kind { Custom, Transition, Deferral, Discardal };

// A reaction reduced to its kind and its event; a transition's target is left out, as the relay
// chart has a Stopped of its own.
template <Kind kind, class Event> struct Shape {};

template <class Reaction> struct ShapeOf;
template <class Event> struct ShapeOf<sc::custom_reaction<Event>> {
    using type = Shape<Kind::Custom, Event>;
};
template <class Event, class Target, class Context, void (Context::*action)(const Event&)>
struct ShapeOf<sc::transition<Event, Target, Context, action>> {
    using type = Shape<Kind::Transition, Event>;
};
template <class Event> struct ShapeOf<sc::deferral<Event>> { using type = Shape<Kind::Deferral, Event>; };
template <class Event> struct ShapeOf<tarn::lang::discardal<Event>> {
    using type = Shape<Kind::Discardal, Event>;
};

template <class Reactions> using Shapes = typename mpl::transform<Reactions, ShapeOf<mpl::_1>>::type;

template <class Copy, class Original>
constexpr bool sameReactions =
    mpl::equal<Shapes<typename Copy::reactions>, Shapes<typename Original::reactions>>::value;

struct RelayMachine : sc::state_machine<RelayMachine, relay::Container<RelayMachine, relay::ModuleEvents>> {
    void requestSystemState(SystemState) {}
};

TEST(RelayChart, ListsTheReactionsOfTheModulesContainerAndNoErrorPresent) {
    EXPECT_TRUE((sameReactions<relay::Container<RelayMachine, relay::ModuleEvents>, Container>));
    EXPECT_TRUE((sameReactions<relay::NoErrorPresent<RelayMachine, relay::ModuleEvents>, NoErrorPresent>));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
