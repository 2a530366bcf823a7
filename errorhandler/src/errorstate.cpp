// Reactions, entry and exit actions of the error handler's statechart.
#include "errorstate.h"
#include "records.h"

// Angle brackets: the owner is found on the include path, which lets a build put its own owner
// in front of the one beside this file.
#include <errorstate_owner.h>

#include <dalt_mirel_enums.h>
#include <tarnlang_trace_line.h>

#include <utility>

namespace tarn::dvcprx::dalt_mirel {

namespace {

// The system states that a request or a notification carries past an error; every other one is
// stored and passed on when the error ends.
bool passesDuringError(SystemState state) {
    return state == SystemStateReboot || state == SystemStateShutdown;
}

// The requested states after which a first error has nothing to prepare for: it is told at once.
bool skipsPrepareForOff(SystemState requested) {
    return requested == SystemStateReboot || requested == SystemStateShutdown;
}

} // namespace

ErrorHandlerStateMachine::ErrorHandlerStateMachine(std::shared_ptr<ChartOwner> owner)
    : StateMachine("DALT ErrorHandlerStateMachine", std::move(owner), true) {}

ErrorHandlerStateMachine::~ErrorHandlerStateMachine() {
    // The base releases the owner before Boost's destructor leaves the states still active;
    // leaving them here first lets their exit actions reach the owner as on any other exit.
    terminate();
}

Container::Container(my_context ctx)
    : my_base(ctx), nErrors(0), requestedState(SystemStateSleep), currentState(SystemStateSleep) {}

sc::result Container::react(const EvErrorAdded&) {
    ++nErrors;
    TARN_TRACE_LINE(records::errorAdded, nErrors);
    if (nErrors == 1) {
        post_event(iEvFirstErrorAdded());
    }
    return discard_event();
}

sc::result Container::react(const EvErrorRemoved&) {
    --nErrors;
    TARN_TRACE_LINE(records::errorRemoved, nErrors);
    if (nErrors == 0) {
        post_event(iEvLastErrorRemoved());
    }
    return discard_event();
}

// A state from outside may have no name; systemStateText writes such a value as its number
// instead of handing it to the converter, whose failed lookup would end the process.
sc::result Container::react(const EvRequestSystemState& event) {
    requestedState = event.state;
    TARN_TRACE_LINE(records::stateRequested, systemStateText(requestedState));
    post_event(iEvReqState());
    return discard_event();
}

sc::result Container::react(const EvNotifySystemState& event) {
    currentState = event.state;
    TARN_TRACE_LINE(records::stateNotified, systemStateText(currentState));
    post_event(iEvCurState());
    return discard_event();
}

NoErrorPresent::NoErrorPresent(my_context ctx) : my_base(ctx) {}

sc::result NoErrorPresent::react(const EvSoftswitchPressed&) {
    outermost_context().getOwner()->softswitchUnconsumed();
    return discard_event();
}

sc::result NoErrorPresent::react(const iEvFirstErrorAdded&) {
    if (skipsPrepareForOff(context<Container>().requestedState)) {
        return transit<ErrorPresent>();
    }
    outermost_context().getOwner()->requestSystemState(SystemStateService);
    return transit<PrepareForOff>();
}

sc::result NoErrorPresent::react(const iEvReqState&) {
    outermost_context().getOwner()->requestSystemState(context<Container>().requestedState);
    return discard_event();
}

sc::result NoErrorPresent::react(const iEvCurState&) {
    outermost_context().getOwner()->notifySystemState(context<Container>().currentState);
    return discard_event();
}

PrepareForOff::PrepareForOff(my_context ctx) : my_base(ctx) {
    outermost_context().getOwner()->prepareForOff();
}

ErrorPresent::ErrorPresent(my_context ctx) : my_base(ctx) {
    const auto owner = outermost_context().getOwner();
    owner->setErrorPresent(true);
    owner->notifySystemState(SystemStateSleep);
}

ErrorPresent::~ErrorPresent() {
    const auto owner = outermost_context().getOwner();
    const Container& data = context<Container>();
    owner->setErrorPresent(false);
    owner->requestEngineReboot();
    owner->requestSystemState(data.requestedState);
    owner->notifySystemState(data.currentState);
}

sc::result ErrorPresent::react(const EvSoftswitchPressed&) {
    outermost_context().getOwner()->signalSoftswitchToErrorService();
    return discard_event();
}

// A removal deferred in PrepareForOff may be overtaken by a newer error before it comes back:
// it is judged against the count as it stands now, and a stale one is dropped by the discardal
// reaction itself, with its line, so that the error stays reported.
sc::result ErrorPresent::react(const iEvLastErrorRemoved& event) {
    if (context<Container>().nErrors == 0) {
        return transit<NoErrorPresent>();
    }
    tarn::lang::discardal<iEvLastErrorRemoved>::react(*this, event, iEvLastErrorRemoved::static_type());
    return discard_event();
}

sc::result ErrorPresent::react(const iEvReqState&) {
    const SystemState requested = context<Container>().requestedState;
    if (passesDuringError(requested)) {
        outermost_context().getOwner()->requestSystemState(requested);
    }
    return discard_event();
}

sc::result ErrorPresent::react(const iEvCurState&) {
    const SystemState current = context<Container>().currentState;
    if (passesDuringError(current)) {
        outermost_context().getOwner()->notifySystemState(current);
    }
    return discard_event();
}

} // namespace tarn::dvcprx::dalt_mirel
