/*
 * Writes a summary as Markdown with two Mermaid charts: a gantt of the stays and error episodes
 * over time, and a state diagram with the counts of moves and the share of time in each state.
 * Both take their states and colours from one table, whose order also sets the gantt's sections.
 * The gantt limits its text by drawing only as many of the first stays as fit their budget; the
 * span of those then sets the ticks, the room for labels and which episodes are drawn. How many
 * stays were drawn and left out goes back to the caller.
 */
#include "MermaidWriter.h"

#include "ModuleLine.h"
#include "TimeStamp.h"
#include <DiagramStyle.h>
#include <ShownText.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <records.h>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

using calls::hexColour;

// The chart at rest, and stopped: no error colour.
constexpr calls::Colour restColour{227, 244, 225};
constexpr calls::Colour stoppedColour = calls::lifecycleColour;

struct StateStyle {
    std::string_view state;
    const char* ganttTag; // Mermaid's task tag, which the theme colours below
    calls::Colour fill;
    const char* stroke;
};

// The order matters beyond the sections: ganttHeader pairs each row by index with the theme
// variables of its task tag, so a row moved without its pair there gives a state another's
// colours.
constexpr StateStyle styles[] = {
    {nameOf<chart::NoErrorPresent>, "", restColour, "#5b8c57"},
    {nameOf<chart::PrepareForOff>, "active, ", calls::preparingColour, "#c98a00"},
    {nameOf<chart::ErrorPresent>, "crit, ", calls::presentColour, "#c62828"},
    {nameOf<chart::Stopped>, "done, ", stoppedColour, "#7a869a"},
};

// Null for a state outside the table; callers then leave out its bar or its style. The pointer is
// into styles, which stayLines relies on to get an index by subtraction.
const StateStyle* styleOf(const std::string& state) {
    for (const StateStyle& style : styles) {
        if (state == style.state) {
            return &style;
        }
    }
    return nullptr;
}

// Mermaid reads ':', ';' and '#' as syntax.
std::string label(const std::string& text) {
    std::string result;
    for (const char c : calls::shown(text)) {
        result += c == ':' || c == ';' || c == '#' ? ' ' : c;
    }
    return result;
}

// A bar's label, short enough to fit in it more often than not: "250 ms", "12.5 s",
// "1 min 30 s", "14 min", "2 h 26 min"; the lane names the state.
std::string shortDuration(double seconds) {
    char text[48];
    if (seconds < 1) {
        std::snprintf(text, sizeof text, "%ld ms", std::lround(seconds * 1000));
    } else if (seconds < 60) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else if (seconds < 600) {
        // Rounded to whole seconds before the split, so 119.7 s gives "2 min 0 s" and never "1 min
        // 60 s".
        const long whole = std::lround(seconds);
        std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%ld min", std::lround(seconds / 60));
    } else {
        const long minutes = std::lround(seconds / 60);
        std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
    }
    return text;
}

struct Ticks {
    const char* interval; // Mermaid's tickInterval
    const char* format;   // d3's time format
};

// Five to a dozen ticks over the span: the longest step that gives at least five, each tick
// reading a different time.
Ticks ticksFor(double span) {
    static const struct {
        double seconds;
        Ticks ticks;
    } steps[] = {
        {0.001, {"1millisecond", "%S.%L"}},
        {0.002, {"2millisecond", "%S.%L"}},
        {0.005, {"5millisecond", "%S.%L"}},
        {0.01, {"10millisecond", "%S.%L"}},
        {0.02, {"20millisecond", "%S.%L"}},
        {0.05, {"50millisecond", "%S.%L"}},
        {0.1, {"100millisecond", "%M:%S.%L"}},
        {0.2, {"200millisecond", "%M:%S.%L"}},
        {0.5, {"500millisecond", "%M:%S.%L"}},
        {1, {"1second", "%H:%M:%S"}},
        {2, {"2second", "%H:%M:%S"}},
        {5, {"5second", "%H:%M:%S"}},
        {10, {"10second", "%H:%M:%S"}},
        {15, {"15second", "%H:%M:%S"}},
        {30, {"30second", "%H:%M:%S"}},
        {60, {"1minute", "%H:%M"}},
        {120, {"2minute", "%H:%M"}},
        {300, {"5minute", "%H:%M"}},
        {600, {"10minute", "%H:%M"}},
        {900, {"15minute", "%H:%M"}},
        {1800, {"30minute", "%H:%M"}},
        {3600, {"1hour", "%H:%M"}},
        {2 * 3600, {"2hour", "%H:%M"}},
        {3 * 3600, {"3hour", "%H:%M"}},
        {6 * 3600, {"6hour", "%d %H:%M"}},
        {12 * 3600, {"12hour", "%d %H:%M"}},
        {86400, {"1day", "%m-%d"}},
        {2 * 86400, {"2day", "%m-%d"}},
        {7 * 86400, {"1week", "%m-%d"}},
    };
    // The steps rise, so the last one that passes wins: a span of 400 s passes at 60 (6.7 ticks)
    // but not at 120 (3.3), giving one-minute ticks. A span too short for any of them keeps the
    // finest step.
    Ticks chosen = steps[0].ticks;
    for (const auto& step : steps) {
        if (span / step.seconds >= 5) {
            chosen = step.ticks;
        }
    }
    // A month stands outside the table, counted as 28 days: it takes over from 140 days on.
    return span / (28 * 86400) >= 5 ? Ticks{"1month", "%Y-%m"} : chosen;
}

std::string themeLine(const char* variable, const std::string& colour) {
    // The quotes are needed: in YAML a '#' after a space starts a comment, and the colour would be
    // lost.
    return std::string("      ") + variable + ": \"" + colour + "\"\n";
}

std::string ganttHeader(double span, bool datedTimes) {
    const Ticks ticks = ticksFor(span);
    std::string text = "---\ndisplayMode: compact\nconfig:\n  themeVariables:\n";
    const char* const variables[][2] = {{"taskBkgColor", "taskBorderColor"},
                                        {"activeTaskBkgColor", "activeTaskBorderColor"},
                                        {"critBkgColor", "critBorderColor"},
                                        {"doneTaskBkgColor", "doneTaskBorderColor"}};
    for (std::size_t index = 0; index < std::size(styles); ++index) {
        text += themeLine(variables[index][0], hexColour(styles[index].fill));
        text += themeLine(variables[index][1], styles[index].stroke);
    }
    // The fills are pale: dark text reads on each of them.
    for (const char* variable :
         {"taskTextColor", "taskTextLightColor", "taskTextDarkColor", "taskTextOutsideColor"}) {
        text += themeLine(variable, "#000000");
    }
    text += "---\ngantt\n    title The chart's states over time\n";
    text += std::string("    dateFormat ") + (datedTimes ? "YYYY-MM-DD HH:mm:ss.SSS" : "HH:mm:ss.SSS") + '\n';
    text += std::string("    axisFormat ") + ticks.format + "\n    tickInterval " + ticks.interval + '\n';
    return text;
}

struct Span {
    double start = 0;
    double end = 0;
};

// Needs at least one stay: front() of an empty list is undefined, and writeMermaid returns before
// this when there are none.
Span spanOf(const Summary& summary) {
    Span span{summary.stays().front().start, summary.stays().front().end};
    for (const Stay& stay : summary.stays()) {
        span.start = std::min(span.start, stay.start);
        span.end = std::max(span.end, stay.end);
    }
    return span;
}

// A bar's label where it fits in the bar, at about 7 pixels a character on a chart some 1,000
// pixels wide; a dot where it does not, since Mermaid writes a longer one beside the bar, over
// the next ones.
std::string barLabel(const std::string& text, double duration, const Span& span) {
    const double width = span.end - span.start;
    // In a span of 100 s a 5 s bar is 50 pixels wide, and "5.0 s" needs 5 * 7 + 6 = 41, so it
    // fits; a 4 s bar has 40 and gets the dot. A span of no width counts as the full 1,000.
    const double pixels = width > 0 ? duration / width * 1000 : 1000;
    return pixels >= static_cast<double>(text.size()) * 7 + 6 ? text : std::string("·");
}

// The stays, a section per state; as many of the first as fit the budget. drawn: the span of
// those drawn.
std::string stayLines(const Summary& summary, bool datedTimes, std::size_t budget, std::size_t& count,
                      Span& drawn) {
    // The span of the stays that fit, then their lines, labelled to that span.
    std::size_t length = 0;
    for (const StateStyle& style : styles) {
        length += std::string("    section ").size() + std::string(style.state).size() + 1;
    }
    constexpr std::size_t longestLabel = 11; // "12 h 34 min"
    count = 0;
    drawn = spanOf(summary);
    drawn.end = drawn.start;
    for (const Stay& stay : summary.stays()) {
        const StateStyle* style = styleOf(stay.state);
        if (style == nullptr) {
            continue;
        }
        // The terms follow the bar's line as built below: indent, label, " :", tag, "s" and
        // number, the two times with their commas, newline. The longest label stands in for the
        // real one, which depends on the span drawn, not known until this loop ends.
        const std::size_t line = 4 + longestLabel + 2 + std::string(style->ganttTag).size() + 1 +
                                 std::to_string(count + 1).size() + 2 +
                                 formatTimeStamp(stay.start, datedTimes).size() + 2 +
                                 formatTimeStamp(stay.end, datedTimes).size() + 1;
        // Stops at the first stay that does not fit rather than trying shorter ones further on, so
        // that those drawn leave no hole in the time line.
        if (length + line > budget) {
            break;
        }
        length += line;
        drawn.end = std::max(drawn.end, stay.end);
        ++count;
    }
    std::string sections[std::size(styles)];
    std::size_t number = 0;
    for (const Stay& stay : summary.stays()) {
        const StateStyle* style = styleOf(stay.state);
        if (style == nullptr) {
            continue;
        }
        // Counts the same stays as the first pass, those with a style, so both passes stop at the
        // same one.
        if (++number > count) {
            break;
        }
        const double duration = stay.end - stay.start;
        sections[style - styles] += "    " + barLabel(shortDuration(duration), duration, drawn) + " :" +
                                    style->ganttTag + "s" + std::to_string(number) + ", " +
                                    formatTimeStamp(stay.start, datedTimes) + ", " +
                                    formatTimeStamp(stay.end, datedTimes) + '\n';
    }
    std::string text;
    for (std::size_t index = 0; index < std::size(styles); ++index) {
        if (!sections[index].empty()) {
            text += std::string("    section ") + std::string(styles[index].state) + '\n' + sections[index];
        }
    }
    return text;
}

// The episodes that start within the span of the stays drawn, as many as fit the budget.
std::string episodeLines(const Summary& summary, bool datedTimes, const Span& drawn, std::size_t budget) {
    std::string text;
    int number = 0;
    for (const Episode& episode : summary.episodes()) {
        // Counted before the skips below, so a bar keeps the episode's place among all of the
        // summary's episodes.
        ++number;
        // An episode with no first error starts at its prepareForOff; one that is not over runs to
        // the log's last time.
        const std::optional<Moment>& start = episode.firstError ? episode.firstError : episode.prepareForOff;
        const std::optional<double> end = episode.over ? episode.over->time : summary.lastTime();
        if (!start || !start->time || !end || *start->time > drawn.end) {
            continue;
        }
        // Cut at the end of the last stay drawn, so that the bar does not stretch the axis beyond
        // the span the ticks and labels were worked out for.
        const double until = std::min(*end, drawn.end);
        const std::string line =
            "    " + barLabel("episode " + std::to_string(number), until - *start->time, drawn) +
            " :crit, e" + std::to_string(number) + ", " + formatTimeStamp(*start->time, datedTimes) + ", " +
            formatTimeStamp(until, datedTimes) + '\n';
        if (text.size() + line.size() > budget) {
            break;
        }
        text += line;
    }
    return text.empty() ? text : "    section Error episodes\n" + text;
}

ChartExtent writeGantt(std::ostream& out, const Summary& summary, bool datedTimes) {
    // The header's own length does not depend on the span; the ticks do, on the span drawn.
    const std::size_t room = calls::mermaidTextLimit - ganttHeader(0, datedTimes).size() - 32;
    ChartExtent extent;
    // Filled by stayLines and read by episodeLines and the header, so the stays have to be laid
    // out first although the header is written before them.
    Span drawn;
    // The stays take two thirds of the room at most, the episodes over the same span the rest.
    const std::string stays = stayLines(summary, datedTimes, room / 3 * 2, extent.staysDrawn, drawn);
    const std::string episodes = episodeLines(summary, datedTimes, drawn, room - stays.size());
    extent.staysLeftOut = summary.stayCount() - extent.staysDrawn;
    out << "```mermaid\n" << ganttHeader(drawn.end - drawn.start, datedTimes) << stays << episodes << "```\n";
    return extent;
}

void writeStateDiagram(std::ostream& out, const Summary& summary) {
    // Shares are of this sum, not of the log's length: 30 s and 90 s in two states give 25 % and
    // 75 %. A sum of 0 is tested for below and gives 0 % instead of a division by zero.
    double total = 0;
    for (const auto& [state, spent] : summary.timeInState()) {
        total += spent;
    }
    out << "```mermaid\nstateDiagram-v2\n";
    for (const StateStyle& style : styles) {
        out << "    classDef " << style.state << "Style fill:" << hexColour(style.fill)
            << ",stroke:" << style.stroke << ",color:#000\n";
    }
    // Drawn only where the log entered that state, since naming a state in an arrow is enough for
    // Mermaid to add it to the diagram.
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
        out << "    " << label(state) << " : " << label(state) << ", "
            << std::lround(total > 0 ? spent / total * 100 : 0) << " % of the time, " << shortDuration(spent)
            << '\n';
        // Only the rows of styles have a classDef above; a state without one keeps Mermaid's own
        // look.
        if (const StateStyle* style = styleOf(state)) {
            out << "    class " << label(state) << ' ' << style->state << "Style\n";
        }
    }
    out << "```\n";
}

} // namespace

ChartExtent writeMermaid(std::ostream& out, const std::string& title, const Summary& summary,
                         const InputCounts& counts) {
    out << "# errorhandler-trace: " << calls::shown(title) << "\n\n";
    // One of the two levels is enough. The test for empty stays also guards writeGantt, whose span
    // starts from the first stay.
    if (summary.stays().empty() || (counts.levels.count(2) == 0 && counts.levels.count(3) == 0)) {
        out << "The log holds no state of the chart: its states are written at levels 2 and 3.\n";
        return ChartExtent{};
    }
    const ChartExtent extent = writeGantt(out, summary, counts.datedTimes);
    out << '\n';
    writeStateDiagram(out, summary);
    return extent;
}

} // namespace tarn::tracelog
