// The system power state, as the controller, the connector and the error handler exchange it.
//
// A signed 32-bit value; the thirteen named values are below. Values outside them can arrive
// from outside and are passed on unchanged. Their names for trace text live with the
// support library's converters (dalt_mirel_enums.h).
#pragma once

#include <cstdint>

namespace tarn::dvcprx::dalt_mirel {

enum SystemState : std::int32_t {
    SystemStateDialogTurnEngineOn = 0,
    SystemStateGoingOutOfSleep = 1,
    SystemStateUnconfigured = 2,
    SystemStateInitiating = 3,
    SystemStateWarmingUp = 4,
    SystemStateStandby = 5,
    SystemStateLowPower = 6,
    SystemStatePowerSaving = 7,
    SystemStateSleep = 8,
    SystemStateReboot = 9,
    SystemStateShutdown = 10,
    SystemStateUpgrading = 11,
    SystemStateService = 12,
};

} // namespace tarn::dvcprx::dalt_mirel
