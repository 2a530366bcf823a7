// What the promises take for granted about the statechart: how the states that the checker
// tells apart handle the events its judgements rest on. A test holds this list against the
// chart's own reaction lists, so a chart change that touches a promise fails there first.
#pragma once

#include <string>
#include <vector>

namespace tarn::promises {

enum class Handling {
    Defers,   // held until the state is left, then judged by the next one
    Discards, // dropped, with nothing said to anyone
};

struct ChartRule {
    std::string state;
    std::string event;
    Handling handling;
};

const std::vector<ChartRule>& chartRules();

// Whether the rules list the event in the state with that handling.
bool handles(const std::string& state, const std::string& event, Handling handling);

} // namespace tarn::promises
