#include "ChartRules.h"

#include <algorithm>

namespace tarn::promises {

const std::vector<ChartRule>& chartRules() {
    static const std::vector<ChartRule> rules{
        // Promise 5: while a prepareForOff waits, a press does neither, then or later.
        {"PrepareForOff", "EvSoftswitchPressed", Handling::Discards},
        // Promise 2: nothing passes while the client prepares, and a reboot or shutdown held
        // passes at the answer; promises 1 and 4 judge what else was held once the answer comes.
        {"PrepareForOff", "iEvLastErrorRemoved", Handling::Defers},
        {"PrepareForOff", "iEvReqState", Handling::Defers},
        {"PrepareForOff", "iEvCurState", Handling::Defers},
        // Promise 3: an answer that comes late changes nothing.
        {"ErrorPresent", "EvPreparedForOff", Handling::Discards},
        // The promises end at the stop: a stopped chart drops what it is given.
        {"Stopped", "EvSoftswitchPressed", Handling::Discards},
        {"Stopped", "EvErrorAdded", Handling::Discards},
        {"Stopped", "EvErrorRemoved", Handling::Discards},
    };
    return rules;
}

bool handles(const std::string& state, const std::string& event, Handling handling) {
    const auto& rules = chartRules();
    return std::any_of(rules.begin(), rules.end(), [&](const ChartRule& rule) {
        return rule.state == state && rule.event == event && rule.handling == handling;
    });
}

} // namespace tarn::promises
