#include "ChartRules.h"

#include <records.h>

#include <algorithm>

namespace tarn::promises {

namespace {

namespace chart = dvcprx::dalt_mirel;

template <class T> std::string name() {
    return std::string(chart::records::nameOf<T>);
}

} // namespace

const std::vector<ChartRule>& chartRules() {
    static const std::vector<ChartRule> rules{
        // Promise 5: while a prepareForOff waits, a press does neither, then or later.
        {name<chart::PrepareForOff>(), name<chart::EvSoftswitchPressed>(), Handling::Discards},
        // Promise 2: nothing passes while the client prepares, and a state held that passes during
        // an error passes at the answer; promises 1 and 4 judge what else was held then.
        {name<chart::PrepareForOff>(), name<chart::iEvLastErrorRemoved>(), Handling::Defers},
        {name<chart::PrepareForOff>(), name<chart::iEvReqState>(), Handling::Defers},
        {name<chart::PrepareForOff>(), name<chart::iEvCurState>(), Handling::Defers},
        // Promise 3: an answer that comes late changes nothing.
        {name<chart::ErrorPresent>(), name<chart::EvPreparedForOff>(), Handling::Discards},
        // The promises end at the stop: a stopped chart drops what it is given.
        {name<chart::Stopped>(), name<chart::EvSoftswitchPressed>(), Handling::Discards},
        {name<chart::Stopped>(), name<chart::EvErrorAdded>(), Handling::Discards},
        {name<chart::Stopped>(), name<chart::EvErrorRemoved>(), Handling::Discards},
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
