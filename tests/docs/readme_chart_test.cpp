// README draws the error handler's statechart as a Mermaid diagram with a table of entry and exit
// actions, deferred and discarded events. These tests read the chart's sources and fail when the
// picture and the code name different states, nestings, transitions, deferrals or discards; and
// they run the chart over an error's whole course and fail when the calls it makes are not the
// picture's transition actions, exits and entries.
#include "chart_source.h"

#include <CallText.h>
#include <errorstate.h>
#include <recording_owner.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace {

namespace chart = tarn::dvcprx::dalt_mirel;
using tarn::chartsource::Chart;
using tarn::chartsource::chartFromCode;
using tarn::chartsource::readFile;

// Every match of pattern's first group in text, in order.
std::vector<std::string> matchesIn(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> matches;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        matches.push_back((*it)[1]);
    }
    return matches;
}

// The names README writes in backticks in a piece of its text.
std::set<std::string> namesIn(const std::string& text) {
    const auto names = matchesIn(text, std::regex("`(\\w+)`"));
    return {names.begin(), names.end()};
}

// The calls README writes in backticks in a piece of its text, `name(arguments)`, in order.
std::vector<std::string> callsIn(const std::string& text) {
    return matchesIn(text, std::regex("`(\\w+\\([^`]*\\))`"));
}

// README's picture of the chart: the lines of its Mermaid block, and the rows of the table below
// it that name a state, each as its state's name and then its cells (entry, exit, reactions,
// deferred, discarded).
struct ReadmePicture {
    std::vector<std::string> diagram;
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
};

ReadmePicture readmePicture() {
    ReadmePicture picture;
    const std::string readme = readFile("README.md");
    const auto diagramBegin = readme.find("stateDiagram-v2");
    const auto diagramEnd = readme.find("```", diagramBegin);
    std::istringstream diagram(readme.substr(diagramBegin, diagramEnd - diagramBegin));
    for (std::string line; std::getline(diagram, line);) {
        picture.diagram.push_back(line);
    }
    // The table is the run of lines starting with '|' that follows the block.
    const std::regex row("^\\| `(\\w+)` \\|(.*)\\|\\s*$");
    std::istringstream table(readme.substr(diagramEnd));
    std::smatch found;
    bool inTable = false;
    for (std::string line; std::getline(table, line);) {
        const bool tableLine = line.rfind('|', 0) == 0;
        if (inTable && !tableLine) {
            break;
        }
        inTable = tableLine;
        if (!std::regex_match(line, found, row)) {
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream rest(found[2].str());
        for (std::string cell; std::getline(rest, cell, '|');) {
            cells.push_back(cell);
        }
        picture.rows.emplace_back(found[1], cells);
    }
    return picture;
}

// The chart as README pictures it: the Mermaid block and the table below it.
Chart chartFromReadme() {
    Chart chart;
    const ReadmePicture picture = readmePicture();
    const std::regex composite("^\\s*state (\\w+) \\{\\s*$");
    const std::regex initial("^\\s*\\[\\*\\] --> (\\w+)\\s*$");
    const std::regex transition("^\\s*(\\w+) --> (\\w+) : (\\w+).*$");
    std::string enclosing;
    std::smatch found;
    for (const std::string& line : picture.diagram) {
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
    for (const auto& [state, cells] : picture.rows) {
        chart.outerOf.emplace(state, "");
        if (const auto events = namesIn(cells.at(3)); !events.empty()) {
            chart.deferred[state] = events;
        }
        if (const auto events = namesIn(cells.at(4)); !events.empty()) {
            chart.discarded[state] = events;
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

// What README says each state calls on entry and on exit, and each transition as its action.
struct ReadmeActions {
    std::map<std::string, std::vector<std::string>> entry;
    std::map<std::string, std::vector<std::string>> exit;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> action; // source, target
};

ReadmeActions actionsFromReadme() {
    ReadmeActions actions;
    const ReadmePicture picture = readmePicture();
    const std::regex transition("^\\s*(\\w+) --> (\\w+) : [^/]*/ (.*)$");
    std::smatch found;
    for (const std::string& line : picture.diagram) {
        if (std::regex_match(line, found, transition)) {
            actions.action[{found[1], found[2]}] = matchesIn(found[3], std::regex("(\\w+\\([^)]*\\))"));
        }
    }
    for (const auto& [state, cells] : picture.rows) {
        actions.entry[state] = callsIn(cells.at(0));
        actions.exit[state] = callsIn(cells.at(1));
    }
    return actions;
}

// A call as README writes it: "requestSystemState(SystemStateStandby)", from the line the
// simulator writes of it, "< controller requestSystemState SystemStateStandby".
std::string readmeFormOf(const tarn::calls::Outbound& call) {
    std::istringstream words(tarn::calls::lineOf(call));
    std::string direction;
    std::string party;
    std::string name;
    words >> direction >> party >> name;
    std::string arguments;
    for (std::string word; words >> word;) {
        arguments += (arguments.empty() ? "" : ", ") + word;
    }
    return name + "(" + arguments + ")";
}

// README names the stored states by their members; the run below stores these two.
std::string withStoredStates(std::string call) {
    for (const auto& [member, value] :
         {std::pair<std::string, std::string>{"requestedState", "SystemStateStandby"},
          {"currentState", "SystemStatePowerSaving"}}) {
        if (const auto at = call.find(member); at != std::string::npos) {
            call.replace(at, member.size(), value);
        }
    }
    return call;
}

class ReadmeChartRun : public ::testing::Test {
protected:
    void SetUp() override { mMachine->initiate(); }

    template <class Event> std::vector<std::string> callsOf(const Event& event) {
        mOwner->calls()->clear();
        mMachine->process_event(event);
        std::vector<std::string> calls;
        for (const auto& call : *mOwner->calls()) {
            calls.push_back(readmeFormOf(call));
        }
        return calls;
    }

    // Leaving source for target: source's exit, the transition's action, target's entry.
    std::vector<std::string> move(const std::string& source, const std::string& target) {
        std::vector<std::string> calls;
        for (const auto* part :
             {&readme.exit[source], &readme.action[{source, target}], &readme.entry[target]}) {
            for (const std::string& call : *part) {
                calls.push_back(withStoredStates(call));
            }
        }
        return calls;
    }

    ReadmeActions readme = actionsFromReadme();
    std::shared_ptr<chart::RecordingOwner> mOwner = std::make_shared<chart::RecordingOwner>();
    std::unique_ptr<chart::ErrorHandlerStateMachine> mMachine =
        std::make_unique<chart::ErrorHandlerStateMachine>(mOwner);
};

TEST_F(ReadmeChartRun, AnErrorsWholeCourseCallsWhatTheTableAndTheDiagramSay) {
    ASSERT_FALSE(readme.entry["ErrorPresent"].empty());
    ASSERT_FALSE(readme.exit["ErrorPresent"].empty());
    callsOf(chart::EvRequestSystemState(chart::SystemStateStandby));
    callsOf(chart::EvNotifySystemState(chart::SystemStatePowerSaving));

    EXPECT_EQ(callsOf(chart::EvErrorAdded()), move("NoErrorPresent", "PrepareForOff"));
    EXPECT_EQ(callsOf(chart::EvPreparedForOff()), move("PrepareForOff", "ErrorPresent"));
    EXPECT_EQ(callsOf(chart::EvErrorRemoved()), move("ErrorPresent", "NoErrorPresent"));
    EXPECT_EQ(callsOf(chart::EvStop()), move("NoErrorPresent", "Stopped"));
}

} // namespace
