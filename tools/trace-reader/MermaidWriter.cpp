#include "MermaidWriter.h"

#include "ModuleLine.h"
#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>
#include <cmath>
#include <records.h>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

// Light to dark, by the share of the time spent in a state.
constexpr const char* shareColours[] = {"fill:#fff5f0,color:#000", "fill:#fcbba1,color:#000",
                                        "fill:#fb6a4a,color:#000", "fill:#cb181d,color:#fff",
                                        "fill:#67000d,color:#fff"};
constexpr int shares = 5;

const char* ganttTag(const std::string& state) {
    if (state == nameOf<chart::PrepareForOff>) {
        return "crit, ";
    }
    if (state == nameOf<chart::ErrorPresent>) {
        return "active, ";
    }
    return state == nameOf<chart::Stopped> ? "done, " : "";
}

// Mermaid reads ':', ';' and '#' as syntax.
std::string label(const std::string& text) {
    std::string result;
    for (const char c : calls::shown(text)) {
        result += c == ':' || c == ';' || c == '#' ? ' ' : c;
    }
    return result;
}

void writeGantt(std::ostream& out, const Summary& summary, bool datedTimes) {
    const auto at = [datedTimes](double seconds) { return formatTimeStamp(seconds, datedTimes); };
    out << "```mermaid\ngantt\n    title The chart's states over time\n"
        << "    dateFormat " << (datedTimes ? "YYYY-MM-DD HH:mm:ss.SSS" : "HH:mm:ss.SSS") << '\n'
        << "    axisFormat %H:%M:%S\n    section States\n";
    int number = 0;
    for (const Stay& stay : summary.stays()) {
        out << "    " << label(stay.state) << " :" << ganttTag(stay.state) << "s" << ++number << ", "
            << at(stay.start) << ", " << at(stay.end) << '\n';
    }
    if (summary.stayCount() > summary.stays().size()) {
        out << "    %% and " << summary.stayCount() - summary.stays().size() << " more stays, not drawn\n";
    }
    if (summary.episodeCount() > 0) {
        out << "    section Error episodes\n";
    }
    number = 0;
    for (const Episode& episode : summary.episodes()) {
        ++number;
        const std::optional<Moment>& start = episode.firstError ? episode.firstError : episode.prepareForOff;
        const std::optional<double> end = episode.over ? episode.over->time : summary.lastTime();
        if (!start || !start->time || !end) {
            continue;
        }
        out << "    episode " << number << " :crit, e" << number << ", " << at(*start->time) << ", "
            << at(*end) << '\n';
    }
    out << "```\n";
}

void writeStateDiagram(std::ostream& out, const Summary& summary) {
    double total = 0;
    for (const auto& [state, spent] : summary.timeInState()) {
        total += spent;
    }
    out << "```mermaid\nstateDiagram-v2\n";
    for (int share = 0; share < shares; ++share) {
        out << "    classDef share" << share << ' ' << shareColours[share] << '\n';
    }
    if (summary.entries().count(std::string(nameOf<chart::NoErrorPresent>)) > 0) {
        out << "    [*] --> NoErrorPresent\n";
    }
    for (const auto& [move, count] : summary.moves()) {
        out << "    " << label(move.first) << " --> " << label(move.second) << " : " << count
            << (count == 1 ? " time" : " times") << '\n';
    }
    for (const auto& [state, entered] : summary.entries()) {
        const auto found = summary.timeInState().find(state);
        const double spent = found == summary.timeInState().end() ? 0 : found->second;
        const double fraction = total > 0 ? spent / total : 0;
        const int share = std::min(shares - 1, static_cast<int>(std::floor(fraction * shares)));
        out << "    " << label(state) << " : " << label(state) << ", " << label(formatDuration(spent)) << ", "
            << std::lround(fraction * 100) << " %\n"
            << "    class " << label(state) << " share" << share << '\n';
    }
    out << "```\n";
}

} // namespace

void writeMermaid(std::ostream& out, const std::string& title, const Summary& summary, bool datedTimes) {
    out << "# errorhandler-trace: " << calls::shown(title) << "\n\n";
    writeGantt(out, summary, datedTimes);
    out << '\n';
    writeStateDiagram(out, summary);
}

} // namespace tarn::tracelog
