// The trace levels that are enabled, shared by every thread of the process.
//
// Levels 0 to 63 can be enabled; the set starts from FEN_RASK_LEVELS on first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace fen::rask::detail {

constexpr int kLevelCount = 64;

// The bit mask of the levels in a list such as "1,2,3"; "none" and "" give the empty set.
// Nothing when the text is not such a list or names a level outside 0..63.
std::optional<std::uint64_t> parseLevels(const std::string& text);

// The enabled levels as a bit mask, and whether it has been read from the environment; only
// through enabledLevels(). Declared here so that the level check inlines into trace_enabled.
extern std::atomic<std::uint64_t> gEnabledLevels;
extern std::atomic<bool> gLevelsStarted;

// Reads FEN_RASK_LEVELS into the mask, once, whichever thread comes first.
void startLevels();

inline std::atomic<std::uint64_t>& enabledLevels() {
    if (!gLevelsStarted.load(std::memory_order_acquire)) {
        startLevels();
    }
    return gEnabledLevels;
}

inline bool isLevelEnabled(int level) {
    return level >= 0 && level < kLevelCount &&
           ((enabledLevels().load(std::memory_order_relaxed) >> level) & 1U) != 0;
}

void setEnabledLevels(std::uint64_t mask);
void setLevel(int level, bool enabled);

} // namespace fen::rask::detail
