// README draws the error handler's statechart as a Mermaid diagram with a table of entry and exit
// actions, deferred and discarded events. These tests read the chart's sources and fail when the
// picture and the code name different states, nestings, transitions, deferrals or discards.
#include "chart_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using tarn::chartsource::Chart;
using tarn::chartsource::chartFromCode;
using tarn::chartsource::readFile;

// Takes only words in backticks, so a cell with plain text or a dash gives an empty set; order and
// repeats in the cell don't matter.
std::set<std::string> namesIn(const std::string& text) {
    std::set<std::string> names;
    const std::regex name("`(\\w+)`");
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// The chart as README pictures it: the Mermaid block and the table below it.
Chart chartFromReadme() {
    Chart chart;
    const std::string readme = readFile("README.md");
    // Both markers must be there: if the diagram or its closing fence is missing, a substr below
    // starts at npos and throws std::out_of_range.
    const auto diagramBegin = readme.find("stateDiagram-v2");
    const auto diagramEnd = readme.find("```", diagramBegin);
    std::istringstream diagram(readme.substr(diagramBegin, diagramEnd - diagramBegin));
    const std::regex composite("^\\s*state (\\w+) \\{\\s*$");
    const std::regex initial("^\\s*\\[\\*\\] --> (\\w+)\\s*$");
    const std::regex transition("^\\s*(\\w+) --> (\\w+) : (\\w+).*$");
    // Holds one level only: a closing brace returns to the top level, not to an outer composite.
    std::string enclosing;
    std::string line;
    std::smatch found;
    while (std::getline(diagram, line)) {
        if (std::regex_match(line, found, composite)) {
            enclosing = found[1];
        } else if (line.find('}') != std::string::npos) {
            enclosing.clear();
        } else if (std::regex_match(line, found, initial)) {
            chart.initialOf[enclosing] = found[1];
            // Assigned, while transitions use emplace: an initial arrow settles the nesting, and
            // otherwise the first mention wins. With "[*] --> A" inside B, a later "A --> C : EvX"
            // outside leaves A in B and puts C at the top level.
            chart.outerOf[found[1]] = enclosing;
        } else if (std::regex_match(line, found, transition)) {
            // The arrow reads source, target, event, but the tuple holds source, event, target,
            // hence the swapped groups.
            chart.transitions.emplace(found[1], found[3], found[2]);
            chart.outerOf.emplace(found[1], enclosing);
            chart.outerOf.emplace(found[2], enclosing);
        }
    }
    // The name must stand in backticks, which keeps the table's heading and separator rows out.
    // Groups 5 and 6 are the deferred and discarded columns.
    const std::regex row("^\\| `(\\w+)` \\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|\\s*$");
    std::istringstream table(readme.substr(diagramEnd));
    while (std::getline(table, line)) {
        if (!std::regex_match(line, found, row)) {
            continue;
        }
        // Adds a state that no arrow mentions as top-level; one already placed by the diagram
        // keeps its nesting.
        chart.outerOf.emplace(found[1], "");
        // The code's chart has a key only for states with at least one event, so storing an empty
        // set here would make equal charts differ.
        if (const auto events = namesIn(found[5]); !events.empty()) {
            chart.deferred[found[1]] = events;
        }
        if (const auto events = namesIn(found[6]); !events.empty()) {
            chart.discarded[found[1]] = events;
        }
    }
    return chart;
}

// Each test gets a new fixture, so both charts are read again from the files every time.
class ReadmeChart : public ::testing::Test {
protected:
    Chart code = chartFromCode();
    Chart readme = chartFromReadme();
};

TEST_F(ReadmeChart, NamesTheStatesWithTheirNestingAndInitialStates) {
    // Guards against a hollow pass: an unreadable header or patterns that no longer match would
    // leave the code's chart empty.
    ASSERT_FALSE(code.outerOf.empty());
    EXPECT_EQ(readme.outerOf, code.outerOf);
    EXPECT_EQ(readme.initialOf, code.initialOf);
}

TEST_F(ReadmeChart, DrawsExactlyTheChartsTransitions) {
    ASSERT_FALSE(code.transitions.empty());
    EXPECT_EQ(readme.transitions, code.transitions);
}

TEST_F(ReadmeChart, ListsExactlyTheDeferredAndDiscardedEvents) {
    ASSERT_FALSE(code.discarded.empty());
    EXPECT_EQ(readme.deferred, code.deferred);
    EXPECT_EQ(readme.discarded, code.discarded);
}

} // namespace
