// The names of the system states as scenarios write them and transcripts print them: the
// support library's names, read both ways.
//
// Scenarios may name a state or give its number; transcripts print the name of a named state
// and the decimal number of any other value, so that an unnamed value is still shown.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::calls {

// The name for 0 to 12, else the decimal number.
std::string systemStateText(std::int32_t state);

// The state with this name, if it is one of the thirteen.
std::optional<dvcprx::dalt_mirel::SystemState> systemStateFromName(std::string_view name);

// A state as a scenario or a transcript writes it: one of the names, or a decimal 32-bit number.
std::optional<std::int32_t> parseSystemState(std::string_view word);

// The thirteen names in order of their values, separated by ", ".
std::string systemStateNameList();

} // namespace tarn::calls
