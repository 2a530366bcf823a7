/*
 * Prints the gathered results as plain text, one section after another. writeSummary calls a
 * helper for each section in a fixed order; the helpers only read the counts, the findings and the
 * Summary, so the call belongs after Summary::end has closed the last stay. The sections on unseen
 * steps, states, episodes and event counts write nothing when they have nothing to tell, while
 * those on input, levels, findings and steps are there even for an empty log.
 */
#include "SummaryWriter.h"

#include "ModuleLine.h"
#include "TimeStamp.h"
#include <ShownText.h>

#include <cstdio>

namespace tarn::tracelog {

namespace {

// Only a count of 1 takes the singular, so zero reads "0 lines".
std::string plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string times(std::size_t count) {
    return plural(count, "time", "times");
}

void writeRead(std::ostream& out, const InputCounts& counts, std::size_t files, const Positions& positions) {
    out << "read " << plural(files, "log", "logs") << ", " << plural(counts.lines, "line", "lines") << ": "
        << plural(counts.module, "record", "records") << " of the module";
    const std::pair<std::size_t, const char*> skipped[] = {
        {counts.foreign, "of other components"},
        {counts.blank, "blank"},
        {counts.unreadable, "not records"},
        {counts.notUnderstood, "of the module not understood"},
        {counts.outsideTime, "outside --since and --until"},
    };
    // Each reason with a count adds its own clause, as in "; skipped 15 of other components;
    // skipped 5 blank"; a zero is left out.
    for (const auto& [count, what] : skipped) {
        if (count > 0) {
            out << "; skipped " << count << " " << what;
        }
    }
    out << '\n';
    if (counts.firstUnreadable) {
        out << "  the first line that is not a record: " << positions.of(*counts.firstUnreadable) << " '"
            << calls::shown(counts.firstUnreadableText) << "'\n";
    }
    for (const auto& [where, text] : counts.firstNotUnderstood) {
        out << "  not understood: " << positions.of(where) << " '" << calls::shown(text) << "'\n";
    }
    // The texts held are only the first ones: with 7 counted and 3 held, this says 4 more. The
    // comparison also keeps the unsigned subtraction from wrapping around.
    if (counts.notUnderstood > counts.firstNotUnderstood.size()) {
        out << "  and " << counts.notUnderstood - counts.firstNotUnderstood.size()
            << " more not understood\n";
    }
    if (counts.cutShort) {
        out << "  the last line is cut short: " << positions.of(*counts.cutShort) << ", skipped\n";
    }
}

void writeLevels(std::ostream& out, const InputCounts& counts) {
    out << "levels:";
    if (counts.levels.empty()) {
        out << " none";
    }
    // The first level follows a space and the later ones a comma, which gives "levels: 1, 2".
    const char* separator = " ";
    for (const int level : counts.levels) {
        out << separator << level;
        separator = ", ";
    }
    out << "; " << plural(counts.fatal, "fatal record", "fatal records") << '\n';
    for (const std::string& sentence : cannotTell(counts)) {
        out << "  cannot tell " << sentence << '\n';
    }
}

void writeUnseen(std::ostream& out, const Summary& summary, const Positions& positions) {
    // Shows the first unseen move alone, as the place to start looking; the count covers them all.
    if (const auto& first = summary.firstUnseen()) {
        out << "  the log misses steps " << times(summary.unseenMoves()) << ", first before "
            << positions.of(first->where) << ": the chart is in " << calls::shown(first->to)
            << " where the log left it in " << calls::shown(first->from) << '\n';
    }
}

void writeFindings(std::ostream& out, const Findings& findings, const Positions& positions) {
    const std::vector<Finding> found = findings.found();
    if (found.empty()) {
        out << "findings: none\n";
        return;
    }
    // This number is that of the findings listed below it; those left out are added by kind after
    // the list.
    out << "findings: " << found.size() << '\n';
    for (const Finding& finding : found) {
        out << "  " << positions.of(finding.where) << " (" << calls::shown(finding.timeText)
            << "): " << finding.text << '\n';
    }
    for (const auto& [kind, count] : findings.omitted()) {
        out << "  and " << count << " more " << kind << '\n';
    }
}

void writeSteps(std::ostream& out, const Summary& summary) {
    out << "steps: " << plural(summary.lifecycleSteps(), "lifecycle step", "lifecycle steps") << ", "
        << plural(summary.events(), "event", "events") << ", "
        << plural(summary.requests(), "system-state request", "system-state requests") << " and "
        << plural(summary.engineReboots(), "engine reboot", "engine reboots") << " sent to the controller\n";
}

void writeStates(std::ostream& out, const InputCounts& counts, const Summary& summary,
                 const Positions& positions) {
    // Without levels 2 and 3 only a new machine's NoErrorPresent is known, not how long it lasted.
    if (summary.entries().empty() || (counts.levels.count(2) == 0 && counts.levels.count(3) == 0)) {
        return;
    }
    // The total is summed over the stays already closed, so time before the first known state is
    // not in it.
    double followed = 0;
    for (const auto& [state, spent] : summary.timeInState()) {
        followed += spent;
    }
    out << "time in each state (" << formatDuration(followed) << " from the first state known):\n";
    // Goes by chartStates rather than by the map, so the states come in the chart's order and not
    // in alphabetical order. States never entered get no line.
    for (const std::string_view leaf : chartStates) {
        const std::string state(leaf);
        const auto entered = summary.entries().find(state);
        if (entered == summary.entries().end()) {
            continue;
        }
        // An entered state has no time when no stay in it was closed, as in a log without readable
        // times; it then shows "?" instead of a misleading zero.
        const auto spent = summary.timeInState().find(state);
        // Names are padded to 16 characters to line up the durations; snprintf cuts a name at 23,
        // so the buffer cannot overflow.
        char name[24];
        std::snprintf(name, sizeof name, "%-16s", state.c_str());
        out << "  " << name
            << (spent != summary.timeInState().end() ? formatDuration(spent->second) : std::string("?"))
            << ", entered " << times(entered->second) << '\n';
    }
    // Summary sets firstTimeBack together with the first count, so above zero it can be
    // dereferenced.
    if (summary.timeWentBack() > 0) {
        out << "  the log's time goes back " << times(summary.timeWentBack()) << ", first at "
            << positions.of(*summary.firstTimeBack()) << "; the stays before count no time\n";
    }
}

std::string at(const Moment& moment, const Positions& positions) {
    return positions.of(moment.where) + " (" + calls::shown(moment.timeText) + ")";
}

// The time from one moment to another, empty where either has none.
std::string span(const std::optional<Moment>& from, const Moment& to) {
    if (!from || !from->time || !to.time) {
        return {};
    }
    return formatDuration(*to.time - *from->time);
}

// The word "after" comes with the duration or not at all, so callers can append the result without
// checking for missing times.
std::string after(const std::optional<Moment>& from, const Moment& to) {
    const std::string duration = span(from, to);
    return duration.empty() ? duration : " after " + duration;
}

std::string episodeText(const Episode& episode, const Positions& positions) {
    std::string text = episode.firstError ? "first error at " + at(*episode.firstError, positions)
                                          : std::string("under way when the log starts");
    // Where the first error itself leads into PrepareForOff, both moments are the same record, so
    // its position is written only for an episode that was under way when the log starts.
    if (episode.prepareForOff && !episode.firstError) {
        text += "; prepareForOff at " + at(*episode.prepareForOff, positions);
    }
    // The order of the tests matters: an answered prepareForOff gives its delay, one with no
    // answer before the stop or the end of the log is called unanswered, and only an episode that
    // never had one can be "straight to ErrorPresent".
    if (episode.prepareForOff && episode.prepared) {
        text += "; EvPreparedForOff" + after(episode.prepareForOff, *episode.prepared);
    } else if (episode.prepareForOff) {
        text += "; prepareForOff unanswered";
    } else if (episode.errorPresent) {
        text += "; straight to ErrorPresent, no prepareForOff";
    }
    if (episode.over && episode.stopped) {
        text += "; stopped at " + at(*episode.over, positions);
    } else if (episode.over) {
        text += "; last error gone at " + at(*episode.over, positions);
        if (const std::string present = span(episode.errorPresent, *episode.over); !present.empty()) {
            text += ", ErrorPresent for " + present;
        }
    } else {
        text += "; still going when the log ends";
    }
    // Without a first error the total counts from prepareForOff. If the log starts in ErrorPresent
    // neither may be there, span gives an empty text and no total is written. A start at 10 s and
    // an end at 85 s give "75.000 s (1 min 15 s) in all".
    const std::optional<Moment>& start = episode.firstError ? episode.firstError : episode.prepareForOff;
    if (episode.over) {
        if (const std::string all = span(start, *episode.over); !all.empty()) {
            text += "; " + all + " in all";
        }
    }
    return text;
}

void writeEpisodes(std::ostream& out, const Summary& summary, const Positions& positions) {
    if (summary.episodeCount() == 0) {
        return;
    }
    constexpr std::size_t shownEpisodes = 10;
    out << "error episodes: " << summary.episodeCount() << '\n';
    std::size_t number = 0;
    for (const Episode& episode : summary.episodes()) {
        // The rest is reckoned from all episodes, not from those kept: 250 episodes with 200 kept
        // print ten and then "and 240 more". This line is reached only while Summary::keptEpisodes
        // is larger than shownEpisodes.
        if (++number > shownEpisodes) {
            out << "  and " << summary.episodeCount() - shownEpisodes << " more\n";
            break;
        }
        out << "  " << number << ". " << episodeText(episode, positions) << '\n';
    }
}

void writeCounts(std::ostream& out, const char* title, const std::map<std::string, std::size_t>& counts) {
    if (counts.empty()) {
        return;
    }
    out << title << ":\n";
    // The keys went through calls::shown when Summary built them, so they are written as they are,
    // in the map's sorted order.
    for (const auto& [what, count] : counts) {
        out << "  " << what << ": " << count << '\n';
    }
}

} // namespace

// Gives at most two sentences, one for level 1 and one for levels 2 and 3 together, since what is
// lost without one of these depends on the other. writeLevels puts "cannot tell " in front, so
// each must read on from there.
std::vector<std::string> cannotTell(const InputCounts& counts) {
    const bool one = counts.levels.count(1) > 0;
    const bool two = counts.levels.count(2) > 0;
    const bool three = counts.levels.count(3) > 0;
    std::vector<std::string> sentences;
    if (!one) {
        sentences.emplace_back("without level 1: the lifecycle steps (initModule ... disconnectModule)");
    }
    if (!two && !three) {
        sentences.emplace_back("without levels 2 and 3: any state of the chart, any event");
    } else if (!two) {
        sentences.emplace_back(
            "without level 2: the state after an event, the error count, the requests sent "
            "to the controller, discarded and unconsumed events; the states are those "
            "before each event");
    } else if (!three) {
        sentences.emplace_back(
            "without level 3: the state before an event; the log shows the state after each");
    }
    return sentences;
}

void writeSummary(std::ostream& out, const InputCounts& counts, std::size_t files, const Findings& findings,
                  const Summary& summary, const Positions& positions) {
    writeRead(out, counts, files, positions);
    writeLevels(out, counts);
    writeUnseen(out, summary, positions);
    writeFindings(out, findings, positions);
    writeSteps(out, summary);
    writeStates(out, counts, summary, positions);
    writeEpisodes(out, summary, positions);
    writeCounts(out, "held back while the client prepared for off", summary.heldBack());
    writeCounts(out, "filtered during an error", summary.filtered());
    writeCounts(out, "discarded events", summary.discarded());
    writeCounts(out, "unconsumed events", summary.unconsumed());
    writeCounts(out, "fatal records", summary.fatal());
}

} // namespace tarn::tracelog
