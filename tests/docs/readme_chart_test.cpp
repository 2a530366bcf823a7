// README draws the error handler's statechart as a Mermaid diagram with a table of entry and exit
// actions, deferred and discarded events. These tests read the chart's sources and fail when the
// picture and the code name different states, nestings, transitions, deferrals or discards.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

std::string readFile(const std::string& relativePath) {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> namesIn(const std::string& text) {
    std::set<std::string> names;
    const std::regex name("`(\\w+)`");
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

using Transition = std::tuple<std::string, std::string, std::string>; // source, event, target
using Names = std::map<std::string, std::set<std::string>>;           // state -> events

struct Chart {
    std::map<std::string, std::string> outerOf;   // state -> enclosing state ("" for none)
    std::map<std::string, std::string> initialOf; // "" for the machine, else the state
    std::set<Transition> transitions;
    Names deferred;
    Names discarded;
};

// The chart as the code declares it: states with their contexts, reaction lists, and the
// custom reactions that transit.
Chart chartFromCode() {
    Chart chart;
    const std::string header = readFile("errorhandler/src/errorstate.h");
    const std::regex machine("StateMachine<\\w+, (\\w+), \\w+>");
    std::smatch found;
    if (std::regex_search(header, found, machine)) {
        chart.initialOf[""] = found[1];
    }
    const std::regex state("struct (\\w+) : sc::(?:simple_)?state<\\w+, (\\w+)(?:, (\\w+))?>");
    const std::regex transition("sc::transition<(\\w+), (\\w+)>");
    const std::regex deferral("sc::deferral<(\\w+)>");
    const std::regex discardal("discardal<(\\w+)>");
    std::sregex_iterator it(header.begin(), header.end(), state), end;
    for (; it != end; ++it) {
        const std::string name = (*it)[1];
        const std::string context = (*it)[2];
        chart.outerOf[name] = context == "ErrorHandlerStateMachine" ? "" : context;
        if ((*it)[3].matched) {
            chart.initialOf[name] = (*it)[3];
        }
        const auto bodyBegin = (*it)[0].second;
        auto next = std::next(it);
        const auto bodyEnd = next == end ? header.end() : (*next)[0].first;
        const std::string body(bodyBegin, bodyEnd);
        for (std::sregex_iterator r(body.begin(), body.end(), transition); r != end; ++r) {
            chart.transitions.emplace(name, (*r)[1], (*r)[2]);
        }
        for (std::sregex_iterator r(body.begin(), body.end(), deferral); r != end; ++r) {
            chart.deferred[name].insert((*r)[1]);
        }
        for (std::sregex_iterator r(body.begin(), body.end(), discardal); r != end; ++r) {
            chart.discarded[name].insert((*r)[1]);
        }
    }
    const std::string source = readFile("errorhandler/src/errorstate.cpp");
    // A reaction's body runs to the next reaction; nothing else between them transits.
    const std::regex reaction("sc::result (\\w+)::react\\(const (\\w+)&");
    const std::regex transit("transit<(\\w+)>");
    std::sregex_iterator r(source.begin(), source.end(), reaction);
    for (; r != end; ++r) {
        auto next = std::next(r);
        const std::string body((*r)[0].second, next == end ? source.end() : (*next)[0].first);
        for (std::sregex_iterator t(body.begin(), body.end(), transit); t != end; ++t) {
            chart.transitions.emplace((*r)[1], (*r)[2], (*t)[1]);
        }
    }
    return chart;
}

// The chart as README pictures it: the Mermaid block and the table below it.
Chart chartFromReadme() {
    Chart chart;
    const std::string readme = readFile("README.md");
    const auto diagramBegin = readme.find("stateDiagram-v2");
    const auto diagramEnd = readme.find("```", diagramBegin);
    std::istringstream diagram(readme.substr(diagramBegin, diagramEnd - diagramBegin));
    const std::regex composite("^\\s*state (\\w+) \\{\\s*$");
    const std::regex initial("^\\s*\\[\\*\\] --> (\\w+)\\s*$");
    const std::regex transition("^\\s*(\\w+) --> (\\w+) : (\\w+).*$");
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
            chart.outerOf[found[1]] = enclosing;
        } else if (std::regex_match(line, found, transition)) {
            chart.transitions.emplace(found[1], found[3], found[2]);
            chart.outerOf.emplace(found[1], enclosing);
            chart.outerOf.emplace(found[2], enclosing);
        }
    }
    const std::regex row("^\\| `(\\w+)` \\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|\\s*$");
    std::istringstream table(readme.substr(diagramEnd));
    while (std::getline(table, line)) {
        if (!std::regex_match(line, found, row)) {
            continue;
        }
        chart.outerOf.emplace(found[1], "");
        if (const auto events = namesIn(found[5]); !events.empty()) {
            chart.deferred[found[1]] = events;
        }
        if (const auto events = namesIn(found[6]); !events.empty()) {
            chart.discarded[found[1]] = events;
        }
    }
    return chart;
}

class ReadmeChart : public ::testing::Test {
protected:
    Chart code = chartFromCode();
    Chart readme = chartFromReadme();
};

TEST_F(ReadmeChart, NamesTheStatesWithTheirNestingAndInitialStates) {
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
