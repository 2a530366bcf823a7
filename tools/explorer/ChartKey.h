// The statechart's part of a state's key: the active leaf, Container's data and the events the
// machine holds deferred, in the order it will hand them back. Everything else of the machine is
// empty at rest.
#pragma once

#include <string>

namespace tarn::dvcprx::dalt_mirel {
class ErrorHandlerStateMachine;
} // namespace tarn::dvcprx::dalt_mirel

namespace tarn::explorer {

std::string chartKey(const dvcprx::dalt_mirel::ErrorHandlerStateMachine& machine);

} // namespace tarn::explorer
