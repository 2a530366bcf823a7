// What the promises take for granted about the statechart, held against the chart's reaction
// lists: a chart change that touches a promise fails here first, naming the rule.
#include <ChartRules.h>
#include <chart_source.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarn::promises {
namespace {

class ChartRulesAgainstTheChart : public ::testing::Test {
protected:
    chartsource::Chart chart = chartsource::chartFromCode();

    const chartsource::Names& listOf(Handling handling) const {
        return handling == Handling::Defers ? chart.deferred : chart.discarded;
    }
};

TEST_F(ChartRulesAgainstTheChart, EveryRuleIsOneOfTheStatesReactions) {
    ASSERT_FALSE(chart.discarded.empty());
    for (const ChartRule& rule : chartRules()) {
        const auto& list = listOf(rule.handling);
        const auto state = list.find(rule.state);
        EXPECT_TRUE(state != list.end() && state->second.count(rule.event) == 1)
            << rule.state << " no longer " << (rule.handling == Handling::Defers ? "defers " : "discards ")
            << rule.event;
    }
}

// The states in which an error is going on hold back or drop nothing the rules do not name.
TEST_F(ChartRulesAgainstTheChart, NameEverythingTheErrorStatesHoldBackOrDrop) {
    for (const std::string state : {"PrepareForOff", "ErrorPresent"}) {
        for (const Handling handling : {Handling::Defers, Handling::Discards}) {
            std::set<std::string> named;
            for (const ChartRule& rule : chartRules()) {
                if (rule.state == state && rule.handling == handling) {
                    named.insert(rule.event);
                }
            }
            const auto& list = listOf(handling);
            const auto declared = list.find(state);
            EXPECT_EQ(named, declared == list.end() ? std::set<std::string>() : declared->second) << state;
        }
    }
}

} // namespace
} // namespace tarn::promises
