// Every state the module can reach from the loaded module on, level by level: each sequence of
// letters is played on a fresh module object with the promises checked after every step, and a
// sequence whose state's key was reached before goes no further, since the key holds everything
// that decides what follows. The exploration ends when a level reaches no new state (the space
// is closed) or at a given depth. Each level's sequences are shared out to worker processes, as
// the stand-ins are process-wide.
//
// The key check replays each sequence that a level pruned beside the one that first reached its
// key, over every letter that can follow, and compares what the two do.
#pragma once

#include "Alphabet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::explorer {

using Sequence = std::vector<std::uint8_t>;

struct Settings {
    std::size_t depth = 0; // the deepest level to explore; 0 explores until no new state appears
    std::size_t jobs = 2;
    Letters letters = Letters::StatesTheModuleTellsApart;
    // With the platform's faults, the promises as a platform that answers with nothing narrows
    // them, and that no sequence takes the process down and each run frees its handler.
    bool platformFaults = false;
    bool checkKeys = false;
};

struct KeyDifference {
    Sequence first;           // the sequence that first reached the key
    Sequence pruned;          // one that reached it later
    std::string continuation; // the letter after both, or empty when the letters available differ
    std::string what;
};

struct Finding {
    std::uint64_t states = 0;    // distinct states reached, the loaded module's included
    std::uint64_t sequences = 0; // sequences played, each checked after every step
    std::size_t depth = 0;       // the deepest level that reached a new state
    bool closed = false;         // a level reached no new state
    bool broken = false;
    Sequence letters;                       // the shortest sequence that broke a promise
    std::string breach;                     // what broke, as the checker describes it
    std::uint64_t checked = 0;              // pruned sequences the key check replayed
    std::vector<KeyDifference> differences; // the first the key check found, if any
    std::uint64_t peakBytes =
        0; // the explorer's peak resident set and the most its workers held of their own at once
    std::uint64_t keptBytes = 0; // what the kept states take: their keys and sequences
};

struct Level {
    std::size_t depth = 0;
    std::uint64_t states = 0;
    std::uint64_t sequences = 0;
};

// Explores as settings say; progress hears of each level done. Returns false when a worker
// failed (a worker that meets a state it cannot key says why on standard error).
bool explore(const Settings& settings, const std::function<void(const Level&)>& progress, Finding& finding);

} // namespace tarn::explorer
