/*
 * Converts system states between numbers and text, finding a name by trying each value from
 * firstState to lastState.
 */
#include "SystemStateNames.h"

#include "Words.h"

#include <dalt_mirel_enums.h>

namespace tarn::calls {

namespace {

namespace dalt_mirel = dvcprx::dalt_mirel;

// The loops below include both ends; a state outside them would be missing from the name search
// and from the list.
constexpr std::int32_t firstState = dalt_mirel::SystemStateDialogTurnEngineOn;
constexpr std::int32_t lastState = dalt_mirel::SystemStateService;

} // namespace

// The same text as the module's own trace lines give.
std::string systemStateText(std::int32_t state) {
    return dalt_mirel::systemStateText(static_cast<dalt_mirel::SystemState>(state));
}

std::optional<dalt_mirel::SystemState> systemStateFromName(std::string_view name) {
    for (std::int32_t value = firstState; value <= lastState; ++value) {
        const auto state = static_cast<dalt_mirel::SystemState>(value);
        if (dalt_mirel::systemStateConverter.convert(state) == name) {
            return state;
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> parseSystemState(std::string_view word) {
    // A name is tried before a number. The number is not held against the range above, so a state
    // without a name can be read too.
    if (const auto named = systemStateFromName(word)) {
        return *named;
    }
    return parseInt32(word);
}

std::string systemStateNameList() {
    std::string list;
    for (std::int32_t value = firstState; value <= lastState; ++value) {
        list += (list.empty() ? "" : ", ") + systemStateText(value);
    }
    return list;
}

} // namespace tarn::calls
