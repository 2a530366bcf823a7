#include "ChartKey.h"

#include <errorstate.h>
#include <records.h>

#include <boost/core/demangle.hpp>
#include <boost/statechart/state_machine.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tarn::explorer {

namespace {

namespace dalt_mirel = dvcprx::dalt_mirel;
using MachineBase = dalt_mirel::ErrorHandlerStateMachine::BoostMachine;
using EventPointer = boost::intrusive_ptr<const boost::statechart::event_base>;

// The kinds a held event may have, in the order the key writes them.
enum Kind : unsigned { Request, Notification, FirstAdded, LastRemoved, kinds };

struct Held {
    // How often each kind is held, up to the first held removal and after it, counted to two.
    std::array<unsigned, kinds> before{};
    std::array<unsigned, kinds> after{};
    bool removal = false;
};

Kind kindOf(const EventPointer& event) {
    const auto type = event->dynamic_type();
    if (type == dalt_mirel::iEvReqState::static_type()) {
        return Request;
    }
    if (type == dalt_mirel::iEvCurState::static_type()) {
        return Notification;
    }
    if (type == dalt_mirel::iEvFirstErrorAdded::static_type()) {
        return FirstAdded;
    }
    if (type == dalt_mirel::iEvLastErrorRemoved::static_type()) {
        return LastRemoved;
    }
    // The chart's own events by the module's records, any other by its type.
    const boost::statechart::event_base& held = *event;
    const std::optional<std::string_view> name = dalt_mirel::records::eventName(held);
    throw UnnamedEvent("the statechart holds a deferred " +
                       (name ? std::string(*name) : boost::core::demangle(typeid(held).name())) +
                       ", which the state's key cannot name");
}

// Boost keeps the deferred events in a private queue and offers no view of it. An explicit
// instantiation may name a private member, so this template, instantiated once for that member,
// defines the one function that reads it.
template <auto Queue> struct DeferredEvents {
    static Held read(const MachineBase& machine) {
        Held held;
        for (const EventPointer& event : machine.*Queue) {
            const Kind kind = kindOf(event);
            unsigned& count = (held.removal ? held.after : held.before)[kind];
            count = std::min(count + 1, 2U);
            held.removal = held.removal || kind == LastRemoved;
        }
        return held;
    }
    friend Held readDeferred(const MachineBase& machine) { return read(machine); }
};

Held readDeferred(const MachineBase& machine);
template struct DeferredEvents<&MachineBase::deferredEventQueue_>;

char leafOf(const dalt_mirel::ErrorHandlerStateMachine& machine) {
    if (machine.state_cast<const dalt_mirel::NoErrorPresent*>() != nullptr) {
        return 'N';
    }
    if (machine.state_cast<const dalt_mirel::PrepareForOff*>() != nullptr) {
        return 'P';
    }
    if (machine.state_cast<const dalt_mirel::ErrorPresent*>() != nullptr) {
        return 'E';
    }
    if (machine.state_cast<const dalt_mirel::Stopped*>() != nullptr) {
        return 'S';
    }
    return '-';
}

// Each kind, a request with the requested state it will ask for and a notification with the
// notified state it will pass on, and '+' when it is held more than once.
void appendKinds(const std::array<unsigned, kinds>& held, const dalt_mirel::Container* container,
                 HeldCount count, std::string& key) {
    static constexpr std::array<char, kinds> letters{'R', 'C', 'F', 'L'};
    for (unsigned kind = 0; kind < kinds; ++kind) {
        if (held[kind] == 0) {
            continue;
        }
        key += letters[kind];
        if (container != nullptr && kind == Request) {
            key += std::to_string(static_cast<int>(container->requestedState));
        } else if (container != nullptr && kind == Notification) {
            key += std::to_string(static_cast<int>(container->currentState));
        }
        if (count == HeldCount::OnceOrMore && held[kind] > 1) {
            key += '+';
        }
    }
}

} // namespace

std::string chartKey(const dalt_mirel::ErrorHandlerStateMachine& machine, HeldCount count) {
    std::string key(1, leafOf(machine));
    const auto* container = machine.state_cast<const dalt_mirel::Container*>();
    if (container != nullptr) {
        key += ' ' + std::to_string(container->nErrors) + ' ' +
               std::to_string(static_cast<int>(container->requestedState)) + ' ' +
               std::to_string(static_cast<int>(container->currentState));
    }
    const Held held = readDeferred(machine);
    key += ' ';
    appendKinds(held.before, container, count, key);
    if (held.removal) {
        key += '/';
        appendKinds(held.after, container, count, key);
    }
    return key;
}

} // namespace tarn::explorer
