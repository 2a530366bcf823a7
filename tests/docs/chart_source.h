// The error handler's statechart as its sources declare it: the states with their contexts and
// initial states, the transitions (reaction lists and custom reactions that transit), and the
// events each state defers or discards. Read from the source tree, for the tests that hold
// README's picture and the promises' assumptions against the chart.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace tarn::chartsource {

// A file of the source tree, by its path from the top.
std::string readFile(const std::string& relativePath);

using Transition = std::tuple<std::string, std::string, std::string>; // source, event, target
using Names = std::map<std::string, std::set<std::string>>;           // state -> events

struct Chart {
    std::map<std::string, std::string> outerOf;   // state -> enclosing state ("" for none)
    std::map<std::string, std::string> initialOf; // "" for the machine, else the state
    std::set<Transition> transitions;
    Names deferred;
    Names discarded;
};

Chart chartFromCode();

} // namespace tarn::chartsource
