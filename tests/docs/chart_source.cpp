/*
 * Rebuilds the statechart from source text with regular expressions, so the result depends on how
 * the declarations are spelled. The header gives the nesting, initial states and reaction lists;
 * the implementation file then adds the transitions made in react functions to the same set. Text
 * the patterns do not match adds nothing and raises no error.
 */
#include "chart_source.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace tarn::chartsource {

// Gives an empty string when the file cannot be opened, so callers find no matches instead of
// failing.
std::string readFile(const std::string& relativePath) {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + relativePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chart as the code declares it: states with their contexts, reaction lists, and the
// custom reactions that transit.
Chart chartFromCode() {
    Chart chart;
    const std::string header = readFile("errorhandler/src/errorstate.h");
    const std::regex machine("StateMachine<\\w+,\\s+(\\w+),\\s+\\w+[,>]");
    std::smatch found;
    if (std::regex_search(header, found, machine)) {
        chart.initialOf[""] = found[1];
    }
    // "struct A : sc::state<A, B, C>" gives name A, context B and initial state C; without C the
    // third group stays unmatched.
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
        // A state owns the reaction lists between its declaration and the next one, or the
        // header's end for the last state.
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
            // With transit<B> and transit<C> in A::react(const E&) this adds (A, E, B) and (A, E,
            // C); the set drops repeats.
            chart.transitions.emplace((*r)[1], (*r)[2], (*t)[1]);
        }
    }
    return chart;
}

} // namespace tarn::chartsource
