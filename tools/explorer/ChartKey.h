// The statechart's part of a state's key: the active leaf, Container's data and the events the
// machine holds deferred. Everything else of the machine is empty at rest.
//
// The deferred events carry no data: each acts on Container's data as it stands when it is
// handed back, so the key writes each with the value it will act on. A leaf that defers hands
// its events back in one go, and each one reaches one party (a request the controller, a
// notification the client) or ends the error, so what follows depends on which kinds stand
// before the first held removal and which after it, not on how often; where a platform call may
// fail once, which fails the first of them, also on whether a kind stands there once or more.
// The key holds that, which keeps the space of keys finite while requests pile up.
#pragma once

#include <stdexcept>
#include <string>

namespace tarn::dvcprx::dalt_mirel {
class ErrorHandlerStateMachine;
} // namespace tarn::dvcprx::dalt_mirel

namespace tarn::explorer {

// A deferred event that the key has no name for: keying it by anything would merge states that
// go on differently, so the exploration stops.
class UnnamedEvent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the key tells a kind held once from one held more often: only where a platform call
// may fail once.
enum class HeldCount { Ignored, OnceOrMore };

std::string chartKey(const dvcprx::dalt_mirel::ErrorHandlerStateMachine& machine, HeldCount count);

} // namespace tarn::explorer
