/*
 * Turns level lists into a 64-bit mask, one bit per level, and keeps the mask that every thread's
 * trace check reads. The setters reach the mask through enabledLevels(), which loads the
 * environment's levels first, so a later first check cannot overwrite what a host has set.
 */
#include "Levels.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace fen::rask::detail {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<int> parseLevel(const std::string& token) {
    // At most two digits get through, so std::stoi cannot overflow: "07" gives 7, while "64",
    // "100" and "-1" are refused.
    if (token.empty() || token.size() > 2 || token.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int level = std::stoi(token);
    if (level >= kLevelCount) {
        return std::nullopt;
    }
    return level;
}

std::uint64_t levelsFromEnvironment() {
    const char* text = std::getenv("FEN_RASK_LEVELS");
    if (text == nullptr) {
        return 0;
    }
    if (const auto mask = parseLevels(text)) {
        return *mask;
    }
    std::fprintf(stderr, "fen.rask: FEN_RASK_LEVELS=\"%s\" is not a list of levels 0..63; no level enabled\n",
                 text);
    return 0;
}

std::uint64_t bit(int level) {
    return std::uint64_t{1} << level;
}

bool inRange(int level) {
    return level >= 0 && level < kLevelCount;
}

} // namespace

std::optional<std::uint64_t> parseLevels(const std::string& text) {
    const std::string list = trimmed(text);
    if (list.empty() || list == "none") {
        return std::uint64_t{0};
    }
    std::uint64_t mask = 0;
    std::size_t start = 0;
    // The <= gives a trailing comma one more pass: for "1," start becomes 2, the token is empty
    // and the whole list is refused. "1, 3" gives bits 1 and 3, a mask of 10.
    while (start <= list.size()) {
        const auto comma = std::min(list.find(',', start), list.size());
        const auto level = parseLevel(trimmed(list.substr(start, comma - start)));
        if (!level) {
            return std::nullopt;
        }
        mask |= bit(*level);
        start = comma + 1;
    }
    return mask;
}

std::atomic<std::uint64_t> gEnabledLevels{0};
std::atomic<bool> gLevelsStarted{false};

void startLevels() {
    static const bool started = [] {
        gEnabledLevels.store(levelsFromEnvironment());
        // Stored after the mask, so a thread that sees the flag also sees the environment's
        // levels.
        gLevelsStarted.store(true, std::memory_order_release);
        return true;
    }();
    static_cast<void>(started);
}

void setEnabledLevels(std::uint64_t mask) {
    enabledLevels().store(mask);
}

void setLevel(int level, bool enabled) {
    if (!inRange(level)) {
        return;
    }
    // Atomic read-modify-write keeps changes that other threads make to other levels at the same
    // time.
    if (enabled) {
        enabledLevels().fetch_or(bit(level));
    } else {
        enabledLevels().fetch_and(~bit(level));
    }
}

} // namespace fen::rask::detail
