/*
 * Formats each step as one line of text and, as mAsked says, writes it at once or holds it until
 * the log ends. Steps and findings share placed for the time and position columns, and describe
 * gives the rest of a step's line. mSteps counts in both modes, and end uses it to choose between
 * the kept lines and a single notice.
 */
#include "TimelineWriter.h"

#include <ShownText.h>

#include <algorithm>
#include <records.h>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

// No value means the log does not tell the state and gives "?"; an empty one gives "(none)".
std::string orUnknown(const std::optional<std::string>& state) {
    if (!state) {
        return "?";
    }
    return state->empty() ? std::string("(none)") : calls::shown(*state);
}

// Lines that start with two spaces are set in beneath the event they go with. An event reads like
// "EvErrorAdded nErrors=1: NoErrorPresent -> PrepareForOff".
std::string describe(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        return calls::shown(step.name);
    case Step::Kind::Event: {
        std::string text = step.name.empty() ? std::string("(event)") : calls::shown(step.name);
        if (step.nErrors) {
            text += " nErrors=" + std::to_string(*step.nErrors);
        }
        if (step.name == nameOf<chart::EvRequestSystemState> && !step.state.empty()) {
            text += " requested=" + calls::shown(step.state);
        }
        if (step.name == nameOf<chart::EvNotifySystemState> && !step.state.empty()) {
            text += " current=" + calls::shown(step.state);
        }
        return text + ": " + orUnknown(step.before) + " -> " + orUnknown(step.after);
    }
    case Step::Kind::Request:
        return "  sent requestSystemState " + calls::shown(step.state);
    case Step::Kind::EngineReboot:
        return "  sent requestEngineReboot";
    case Step::Kind::Discarded:
        return "  discarded " + calls::shown(step.name) + " in " + calls::shown(step.inState);
    case Step::Kind::Unconsumed:
        return "  unconsumed " + calls::shown(step.name) + " in " + calls::shown(step.inState);
    case Step::Kind::Fatal:
        return "  fatal \"" + calls::shown(step.name) + "\"";
    }
    return {};
}

} // namespace

std::string TimelineWriter::placed(const std::string& timeText, const Where& where) const {
    const std::string time = timeText.empty() ? std::string("-") : calls::shown(timeText);
    // Positions padded to one width, so that the steps line up in a log of up to 99,999 lines.
    std::string position = mPositions.of(where);
    // resize would cut a longer position down to 10 characters, hence the maximum of the two.
    position.resize(std::max<std::size_t>(position.size(), 10), ' ');
    return time + "  " + position + " ";
}

std::string TimelineWriter::line(const Step& step) const {
    return placed(step.timeText, step.where) + describe(step);
}

// Writes without looking at mAsked, so it suits only a timeline that was asked for; otherwise it
// would come out ahead of the kept lines.
void TimelineWriter::finding(const Finding& finding) {
    mOut << placed(finding.timeText, finding.where) << "found: " << finding.text << '\n';
}

void TimelineWriter::step(const Step& step) {
    ++mSteps;
    if (mAsked) {
        mOut << line(step) << '\n';
        return;
    }
    if (mSteps <= shortLog) {
        mKept.push_back(line(step));
        return;
    }
    // Step 201 drops the 200 kept lines, as end will write only the notice.
    mKept.clear();
}

void TimelineWriter::end(std::optional<double> /*lastTime*/, const std::string& /*lastTimeText*/) {
    if (mAsked) {
        mOut << '\n';
        return;
    }
    if (mSteps > shortLog) {
        mOut << "timeline: " << mSteps << " steps, more than " << shortLog << "; --timeline writes them\n\n";
        return;
    }
    for (const std::string& kept : mKept) {
        mOut << kept << '\n';
    }
    if (!mKept.empty()) {
        mOut << '\n';
    }
}

} // namespace tarn::tracelog
