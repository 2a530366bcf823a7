// The trace levels that are enabled, shared by every thread of the process.
//
// Levels 0 to 63 can be enabled; the set starts from FEN_RASK_LEVELS on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fen::rask::detail {

constexpr int kLevelCount = 64;

// The bit mask of the levels in a list such as "1,2,3"; "none" and "" give the empty set.
// Nothing when the text is not such a list or names a level outside 0..63.
std::optional<std::uint64_t> parseLevels(const std::string& text);

bool isLevelEnabled(int level);
void setEnabledLevels(std::uint64_t mask);
void setLevel(int level, bool enabled);

} // namespace fen::rask::detail
