// Reactions, entry and exit actions of the plain copy of the error handler's statechart; the
// real chart's, with the owner reached without the logged base and no trace lines.
#include "plain_chart.h"

namespace tarn::bench::plain {

using namespace dvcprx::dalt_mirel;

namespace {

// The two states that take effect even while an error is present.
bool isRebootOrShutdown(SystemState state) {
    return state == SystemStateReboot || state == SystemStateShutdown;
}

} // namespace

Container::Container(my_context ctx)
    : my_base(ctx), nErrors(0), requestedState(SystemStateSleep), currentState(SystemStateSleep) {}

// Only the step from 0 to 1 posts the internal event, so a second or third error changes the count
// alone. A posted event is queued and handled after this reaction has returned.
sc::result Container::react(const EvErrorAdded&) {
    ++nErrors;
    if (nErrors == 1) {
        post_event(iEvFirstErrorAdded());
    }
    return discard_event();
}

// Each removal must match an earlier addition, because only a count of exactly 0 ends the error
// state.
sc::result Container::react(const EvErrorRemoved&) {
    --nErrors;
    if (nErrors == 0) {
        post_event(iEvLastErrorRemoved());
    }
    return discard_event();
}

// The state is stored before the event is posted because the inner states read it from here. It is
// kept even when the active state does not pass it on, and ErrorPresent uses it on exit.
sc::result Container::react(const EvRequestSystemState& event) {
    requestedState = event.state;
    post_event(iEvReqState());
    return discard_event();
}

sc::result Container::react(const EvNotifySystemState& event) {
    currentState = event.state;
    post_event(iEvCurState());
    return discard_event();
}

NoErrorPresent::NoErrorPresent(my_context ctx) : my_base(ctx) {}

sc::result NoErrorPresent::react(const EvSoftswitchPressed&) {
    outermost_context().getOwner()->softswitchUnconsumed();
    return discard_event();
}

// A pending reboot or shutdown skips the preparation. Otherwise the owner is asked for service
// directly, leaving requestedState untouched: a stored standby request survives the error and is
// made again when it ends.
sc::result NoErrorPresent::react(const iEvFirstErrorAdded&) {
    if (isRebootOrShutdown(context<Container>().requestedState)) {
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

// Entry reports sleep to the owner, whatever currentState holds; the real value follows on exit.
ErrorPresent::ErrorPresent(my_context ctx) : my_base(ctx) {
    const auto& owner = outermost_context().getOwner();
    owner->setErrorPresent(true);
    owner->notifySystemState(SystemStateSleep);
}

// The exit action. It clears the error flag first, then asks for the engine reboot, and last
// passes on the newest requested and current states, including those held back meanwhile.
ErrorPresent::~ErrorPresent() {
    const auto& owner = outermost_context().getOwner();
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

// The transition destroys this state before it constructs NoErrorPresent, so the exit action is
// complete by then.
sc::result ErrorPresent::react(const iEvLastErrorRemoved&) {
    return transit<NoErrorPresent>();
}

// A standby request gets no further than requestedState here and reaches the owner on exit; a
// shutdown request goes through at once.
sc::result ErrorPresent::react(const iEvReqState&) {
    const SystemState requested = context<Container>().requestedState;
    if (isRebootOrShutdown(requested)) {
        outermost_context().getOwner()->requestSystemState(requested);
    }
    return discard_event();
}

// Filters notifications by the same rule, so the sleep reported on entry stands until a reboot, a
// shutdown or the exit.
sc::result ErrorPresent::react(const iEvCurState&) {
    const SystemState current = context<Container>().currentState;
    if (isRebootOrShutdown(current)) {
        outermost_context().getOwner()->notifySystemState(current);
    }
    return discard_event();
}

} // namespace tarn::bench::plain
