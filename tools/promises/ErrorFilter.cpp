/*
 * Lets only reboot and shutdown pass; the text overload parses, then defers to the numeric one.
 */
#include "ErrorFilter.h"

#include <SystemStateNames.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

namespace tarn::promises {

bool passesDuringError(std::int32_t state) {
    using dvcprx::dalt_mirel::SystemState;
    return state == SystemState::SystemStateReboot || state == SystemState::SystemStateShutdown;
}

bool passesDuringError(std::string_view stateText) {
    const auto state = calls::parseSystemState(stateText);
    // Text that parses to no state does not pass.
    return state && passesDuringError(*state);
}

} // namespace tarn::promises
