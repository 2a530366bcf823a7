// Every sequence of letters up to a depth that starts with one given letter, each run on a fresh
// handler after the prelude, with the promises checked after every step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::explorer {

struct Finding {
    std::uint64_t sequences = 0; // distinct sequences explored, prefixes included
    bool broken = false;
    std::vector<std::size_t> letters; // the shortest sequence that broke a promise
    std::string breach;               // what broke, as the checker describes it
};

Finding explore(std::size_t firstLetter, std::size_t depth);

// The sequence as a scenario, prelude included.
std::string scenarioOf(const std::vector<std::size_t>& letters);

} // namespace tarn::explorer
