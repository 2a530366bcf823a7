#include "ChartKey.h"

#include <errorstate.h>

#include <boost/statechart/state_machine.hpp>

#include <string>

namespace tarn::explorer {

namespace {

namespace dalt_mirel = dvcprx::dalt_mirel;
using MachineBase = dalt_mirel::ErrorHandlerStateMachine::BoostMachine;
using EventPointer = boost::intrusive_ptr<const boost::statechart::event_base>;

char eventLetter(const EventPointer& event) {
    const auto type = event->dynamic_type();
    if (type == dalt_mirel::iEvReqState::static_type()) {
        return 'R';
    }
    if (type == dalt_mirel::iEvCurState::static_type()) {
        return 'C';
    }
    if (type == dalt_mirel::iEvLastErrorRemoved::static_type()) {
        return 'L';
    }
    if (type == dalt_mirel::iEvFirstErrorAdded::static_type()) {
        return 'F';
    }
    return '?';
}

} // namespace

// Boost keeps the deferred events in a private queue and offers no view of it. An explicit
// instantiation may name a private member, so this template, instantiated once for that member,
// defines the one function that reads it.
template <auto Queue> struct DeferredEvents {
    static void append(const MachineBase& machine, std::string& key) {
        for (const EventPointer& event : machine.*Queue) {
            key += eventLetter(event);
        }
    }
    friend void appendDeferred(const MachineBase& machine, std::string& key) { append(machine, key); }
};

void appendDeferred(const MachineBase& machine, std::string& key);
template struct DeferredEvents<&MachineBase::deferredEventQueue_>;

std::string chartKey(const dalt_mirel::ErrorHandlerStateMachine& machine) {
    std::string key;
    if (machine.state_cast<const dalt_mirel::NoErrorPresent*>() != nullptr) {
        key = "N";
    } else if (machine.state_cast<const dalt_mirel::PrepareForOff*>() != nullptr) {
        key = "P";
    } else if (machine.state_cast<const dalt_mirel::ErrorPresent*>() != nullptr) {
        key = "E";
    } else if (machine.state_cast<const dalt_mirel::Stopped*>() != nullptr) {
        key = "S";
    } else {
        key = "-";
    }
    if (const auto* container = machine.state_cast<const dalt_mirel::Container*>()) {
        key += ' ' + std::to_string(container->nErrors) + ' ' +
               std::to_string(static_cast<int>(container->requestedState)) + ' ' +
               std::to_string(static_cast<int>(container->currentState));
    }
    key += ' ';
    appendDeferred(machine, key);
    return key;
}

} // namespace tarn::explorer
