/*
 * Converts between system states and their names through one table, in which a name's index is the
 * state's number.
 */
#include "SystemStateNames.h"

#include <array>

namespace tarn::sim {

namespace {

// Reordering or inserting names changes both conversions, so the order must follow the enum's
// values.
constexpr std::array<std::string_view, 13> kNames{
    "SystemStateDialogTurnEngineOn",
    "SystemStateGoingOutOfSleep",
    "SystemStateUnconfigured",
    "SystemStateInitiating",
    "SystemStateWarmingUp",
    "SystemStateStandby",
    "SystemStateLowPower",
    "SystemStatePowerSaving",
    "SystemStateSleep",
    "SystemStateReboot",
    "SystemStateShutdown",
    "SystemStateUpgrading",
    "SystemStateService",
};

} // namespace

std::string systemStateText(std::int32_t state) {
    // State 5 gives "SystemStateStandby"; 13 and -1 lie outside the table and give their digits.
    if (state < 0 || state >= static_cast<std::int32_t>(kNames.size())) {
        return std::to_string(state);
    }
    return std::string(kNames[static_cast<std::size_t>(state)]);
}

std::optional<dvcprx::dalt_mirel::SystemState> systemStateFromName(std::string_view name) {
    for (std::size_t index = 0; index < kNames.size(); ++index) {
        // The match is exact, so the short form "Standby" finds nothing.
        if (kNames[index] == name) {
            return static_cast<dvcprx::dalt_mirel::SystemState>(index);
        }
    }
    return std::nullopt;
}

} // namespace tarn::sim
