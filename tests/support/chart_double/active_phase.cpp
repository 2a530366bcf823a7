/*
 * Turns the machine's active state into a Phase: state_downcast to a pointer yields null for a
 * state that is not active, so a machine in none of the four gives Phase::None.
 */
#include "active_phase.h"

#include <errorstate.h>

namespace tarn::dvcprx::dalt_mirel {

Phase phaseOf(const ErrorHandlerStateMachine& machine) {
    if (machine.state_downcast<const NoErrorPresent*>()) {
        return Phase::NoErrorPresent;
    }
    if (machine.state_downcast<const PrepareForOff*>()) {
        return Phase::PrepareForOff;
    }
    if (machine.state_downcast<const ErrorPresent*>()) {
        return Phase::ErrorPresent;
    }
    if (machine.state_downcast<const Stopped*>()) {
        return Phase::Stopped;
    }
    return Phase::None;
}

} // namespace tarn::dvcprx::dalt_mirel
