// Every sequence of letters up to a depth, from the loaded module on, level by level: each
// sequence is played on a fresh module object with the promises checked after every step, and
// a sequence whose state was reached before at the same or a lower depth goes no further, since
// everything that decides what follows is in the state's key. Each level's sequences are shared
// out to worker processes, as the stand-ins are process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::explorer {

struct Finding {
    std::uint64_t states = 0;    // distinct states reached, the loaded module's included
    std::uint64_t sequences = 0; // sequences played, each checked after every step
    bool broken = false;
    std::vector<std::uint8_t> letters; // the shortest sequence that broke a promise
    std::string breach;                // what broke, as the checker describes it
};

struct Level {
    std::size_t depth = 0;
    std::uint64_t states = 0;
    std::uint64_t sequences = 0;
};

// Explores up to depth in jobs processes; progress hears of each level done. Returns false when
// a worker failed.
bool explore(std::size_t depth, std::size_t jobs, const std::function<void(const Level&)>& progress,
             Finding& finding);

} // namespace tarn::explorer
