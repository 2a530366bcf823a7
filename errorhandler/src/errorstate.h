// The error handler's statechart: counts the errors that are present, asks for prepare-for-off
// when the first one comes, filters system-state traffic while an error lasts and decides what
// a soft-switch press means.
//
// The ErrorHandler creates the machine with itself as owner, calls initiate() and hands it one
// event per incoming call with process_event; EvStop brings it to Stopped before it is dropped.
// Container stores the data that events carry and posts an internal event; the active leaf
// then decides which owner operation is called. The owner is reached through getOwner() only.
#pragma once

#include <errorstate_owner_name.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarnlang_statechart.h>
#include <tarnlang_statechart_discardal.h>

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/deferral.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/simple_state.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/transition.hpp>

#include <cstdint>
#include <memory>

namespace tarn::dvcprx::dalt_mirel {

namespace sc = boost::statechart;

// Events from outside the chart.
struct EvErrorAdded : tarn::lang::ChartEvent<EvErrorAdded> {};
struct EvErrorRemoved : tarn::lang::ChartEvent<EvErrorRemoved> {};
struct EvNotifySystemState : tarn::lang::ChartEvent<EvNotifySystemState> {
    explicit EvNotifySystemState(SystemState notified) : state(notified) {}
    SystemState state;
};
struct EvRequestSystemState : tarn::lang::ChartEvent<EvRequestSystemState> {
    explicit EvRequestSystemState(SystemState requested) : state(requested) {}
    SystemState state;
};
struct EvSoftswitchPressed : tarn::lang::ChartEvent<EvSoftswitchPressed> {};
struct EvPreparedForOff : tarn::lang::ChartEvent<EvPreparedForOff> {};
struct EvStop : tarn::lang::ChartEvent<EvStop> {};

// Events that Container posts once it has stored what an outside event brought; they carry no
// data, so a leaf reads Container's data as they stand when it reacts.
struct iEvFirstErrorAdded : tarn::lang::ChartEvent<iEvFirstErrorAdded> {};
struct iEvLastErrorRemoved : tarn::lang::ChartEvent<iEvLastErrorRemoved> {};
struct iEvReqState : tarn::lang::ChartEvent<iEvReqState> {};
struct iEvCurState : tarn::lang::ChartEvent<iEvCurState> {};

struct Container;
struct NoErrorPresent;
struct PrepareForOff;
struct ErrorPresent;
struct Stopped;

// Every event reaches the machine from a task on the handler's active object (the handler's
// inner data, which holds the machine, is handed out on that thread only), so the thread
// serialises delivery and the machine takes no lock of its own.
class ErrorHandlerStateMachine : public tarn::lang::StateMachine<ErrorHandlerStateMachine, Container,
                                                                 ChartOwner, tarn::lang::SerialDelivery> {
public:
    explicit ErrorHandlerStateMachine(std::shared_ptr<ChartOwner> owner);
    ~ErrorHandlerStateMachine() override;
};

// The states are indented by their nesting, so that the hierarchy shows.
// clang-format off
struct Container : sc::state<Container, ErrorHandlerStateMachine, NoErrorPresent> {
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

    // Errors added minus errors removed; not kept from going below zero.
    std::int32_t nErrors;
    // Last state requested through the server interface.
    SystemState requestedState;
    // Last state notified by the controller.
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

    struct PrepareForOff : sc::state<PrepareForOff, Container> {
        using reactions = boost::mpl::list<
            tarn::lang::discardal<EvSoftswitchPressed>,
            sc::deferral<iEvLastErrorRemoved>,
            sc::deferral<iEvReqState>,
            sc::deferral<iEvCurState>,
            sc::transition<EvPreparedForOff, ErrorPresent>>;

        explicit PrepareForOff(my_context ctx);
    };

    struct ErrorPresent : sc::state<ErrorPresent, Container> {
        using reactions = boost::mpl::list<
            sc::custom_reaction<EvSoftswitchPressed>,
            sc::custom_reaction<iEvLastErrorRemoved>,
            sc::custom_reaction<iEvReqState>,
            sc::custom_reaction<iEvCurState>,
            tarn::lang::discardal<EvPreparedForOff>>;

        explicit ErrorPresent(my_context ctx);
        ~ErrorPresent();

        sc::result react(const EvSoftswitchPressed&);
        sc::result react(const iEvLastErrorRemoved&);
        sc::result react(const iEvReqState&);
        sc::result react(const iEvCurState&);
    };

struct Stopped : sc::simple_state<Stopped, ErrorHandlerStateMachine> {
    using reactions = boost::mpl::list<
        tarn::lang::discardal<EvSoftswitchPressed>,
        tarn::lang::discardal<EvErrorAdded>,
        tarn::lang::discardal<EvErrorRemoved>,
        tarn::lang::discardal<iEvFirstErrorAdded>,
        tarn::lang::discardal<iEvLastErrorRemoved>,
        tarn::lang::discardal<iEvReqState>,
        tarn::lang::discardal<iEvCurState>,
        tarn::lang::discardal<EvStop>>;
};
// clang-format on

} // namespace tarn::dvcprx::dalt_mirel
