// Which system states pass during an error, as the tests state the promise: once, for every
// named state and for a value without a name. The chart's transition table, the chart double's
// phases and the promise checker's tests each hold what they judge to this one table.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <array>
#include <cstdint>
#include <string>

namespace tarn::testcases {

struct FilterCase {
    std::int32_t state;
    const char* text; // as a scenario and a transcript write it
    bool passes;      // a request reaches the controller, a notification the client, during an error
};

inline constexpr std::int32_t unnamedState = dvcprx::dalt_mirel::SystemStateService + 1;

// clang-format off
inline constexpr std::array<FilterCase, 14> filterDuringError{{
    {dvcprx::dalt_mirel::SystemStateDialogTurnEngineOn, "SystemStateDialogTurnEngineOn", false},
    {dvcprx::dalt_mirel::SystemStateGoingOutOfSleep,    "SystemStateGoingOutOfSleep",    false},
    {dvcprx::dalt_mirel::SystemStateUnconfigured,       "SystemStateUnconfigured",       false},
    {dvcprx::dalt_mirel::SystemStateInitiating,         "SystemStateInitiating",         false},
    {dvcprx::dalt_mirel::SystemStateWarmingUp,          "SystemStateWarmingUp",          false},
    {dvcprx::dalt_mirel::SystemStateStandby,            "SystemStateStandby",            false},
    {dvcprx::dalt_mirel::SystemStateLowPower,           "SystemStateLowPower",           false},
    {dvcprx::dalt_mirel::SystemStatePowerSaving,        "SystemStatePowerSaving",        false},
    {dvcprx::dalt_mirel::SystemStateSleep,              "SystemStateSleep",              false},
    {dvcprx::dalt_mirel::SystemStateReboot,             "SystemStateReboot",             true},
    {dvcprx::dalt_mirel::SystemStateShutdown,           "SystemStateShutdown",           true},
    {dvcprx::dalt_mirel::SystemStateUpgrading,          "SystemStateUpgrading",          false},
    {dvcprx::dalt_mirel::SystemStateService,            "SystemStateService",            false},
    {unnamedState,                                      "13",                            false},
}};
// clang-format on

// The case's state as a test's name shows it: "Reboot", or "Unnamed" for the value without a name.
inline std::string caseName(const FilterCase& filtered) {
    const std::string text = filtered.text;
    const std::string prefix = "SystemState";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : "Unnamed";
}

// A state that waits for the error's end and is no one's own in an error (the error's
// SystemStateSleep, the module's SystemStateService): the first such of the table, for a test
// that needs one, whichever states pass.
constexpr const FilterCase& waiting() {
    for (const FilterCase& filtered : filterDuringError) {
        if (!filtered.passes && filtered.state != dvcprx::dalt_mirel::SystemStateSleep &&
            filtered.state != dvcprx::dalt_mirel::SystemStateService) {
            return filtered;
        }
    }
    return filterDuringError.back();
}

} // namespace tarn::testcases
