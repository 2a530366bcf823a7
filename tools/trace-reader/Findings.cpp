/*
 * Listens to the steps and state changes of a log and turns what went wrong into findings, each
 * with a place, a text and a headline. State is carried from step to step: the chart's state, the
 * open prepareForOff, the requests held back, the error count and the latest episode starts. Some
 * findings are made at once, while a wait or a burst is only reported when it is over, so end has
 * to be called after the last step. An event's step is expected before the state change it causes,
 * because step judges the event by the state it arrived in.
 */
#include "Findings.h"

#include "ModuleLine.h"

#include "TimeStamp.h"
#include <ErrorFilter.h>
#include <ShownText.h>

#include <algorithm>
#include <cstdio>
#include <records.h>
#include <string_view>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

// Further findings of a kind are only tallied in mOmitted. They still count in count() and still
// reach the listener.
constexpr std::size_t keptOfEachKind = 10;

// A precondition of the call that wrote it did not hold, and the call was dropped. "mClient not
// set" is a notification without a client.
bool refusedCall(std::string_view text) {
    const chart::records::FatalRecord* record = chart::records::fatalRecord(text);
    return record != nullptr && record->refusesCall;
}

// By the kinds' order, the worst first.
const char* kindName(int kind) {
    // Indexed by the number of the Kind without a bounds check, so a new kind needs its name at
    // the same place in this list.
    static const char* const names[] = {"unanswered prepareForOff",    "bursts of errors",
                                        "prepareForOff answered late", "prepareForOff without a client",
                                        "gaps while requests waited",  "count below 0",
                                        "events after EvStop",         "refused steps"};
    return names[kind];
}

// Gives nothing when either end has no time, so a wait that cannot be measured is not judged by
// its length.
std::optional<double> between(std::optional<double> from, std::optional<double> to) {
    if (!from || !to) {
        return std::nullopt;
    }
    return *to - *from;
}

// PrepareForOff belongs to the episode: moving between it and ErrorPresent neither starts nor ends
// one.
bool inError(const std::string& state) {
    return state == nameOf<chart::PrepareForOff> || state == nameOf<chart::ErrorPresent>;
}

} // namespace

void Findings::add(Kind kind, const Where& where, const std::string& timeText, std::string text,
                   std::string headline) {
    ++mCount;
    Finding finding{where, timeText, std::move(text), std::move(headline), kindName(static_cast<int>(kind))};
    // The listener is called before the limit is checked, so it hears every finding, including
    // those not kept.
    if (mListener) {
        mListener(finding);
    }
    std::vector<Finding>& found = mFound[kind];
    if (found.size() >= keptOfEachKind) {
        ++mOmitted[finding.kind];
        return;
    }
    found.push_back(std::move(finding));
}

std::vector<Finding> Findings::found() const {
    std::vector<Finding> all;
    for (const auto& [kind, found] : mFound) {
        all.insert(all.end(), found.begin(), found.end());
    }
    // The sort is stable, so findings on the same line of a file stay in the order in which mFound
    // lists them.
    std::stable_sort(all.begin(), all.end(), [](const Finding& left, const Finding& right) {
        return left.where.file != right.where.file ? left.where.file < right.where.file
                                                   : left.where.line < right.where.line;
    });
    return all;
}

// Relies on mFound being walked with the worst kind first; within a kind, the one added first is
// returned.
std::optional<Finding> Findings::worst() const {
    for (const auto& [kind, found] : mFound) {
        if (!found.empty()) {
            return found.front();
        }
    }
    return std::nullopt;
}

std::size_t Findings::count() const {
    return mCount;
}

std::string Findings::at(const Mark& mark) const {
    return mPositions.of(mark.where) + " (" + calls::shown(mark.timeText) + ")";
}

void Findings::checkGap(const Step& step) {
    if (!step.time) {
        return;
    }
    // mLastTime is still the time of the step before this one. mFirstWaiting can be dereferenced
    // because it is set when the count leaves 0 and cleared together with it. Steps without a time
    // do not touch mLastTime, so a gap is measured across them.
    if (mWaitingRequests > 0 && mLastTime && *step.time - *mLastTime > mStuck) {
        const std::string silence = formatDuration(*step.time - *mLastTime);
        add(Kind::Gap, step.where, step.timeText,
            "nothing for " + silence + " while " + std::to_string(mWaitingRequests) +
                " system-state request" + (mWaitingRequests == 1 ? "" : "s") +
                " of the client waited, held back since " + at(*mFirstWaiting),
            "the module was silent for " + silence + " while requests of the client waited, until " +
                mPositions.of(step.where));
    }
    mLastTime = step.time;
}

void Findings::step(const Step& step) {
    // Must come before the switch: a request that arrives now ends the silence and must not be
    // counted as having waited through it.
    checkGap(step);
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        mPrepareJustSent = false;
        // Remembered so that a fatal record coming later can be recognised as the refusal of this
        // lifecycle step. An event or another fatal record in between clears it.
        mLastLifecycle = LastStep{step.name, step.refusal};
        return;
    case Step::Kind::Event:
        // The flag ties a "client not set" record to the prepareForOff before it, as long as no
        // lifecycle step, event or other fatal record came between. If an event's step arrived
        // after its state change, this line would clear what stateChange had just set.
        mPrepareJustSent = false;
        mLastLifecycle.reset();
        if (mState == nameOf<chart::Stopped>) {
            add(Kind::AfterStop, step.where, step.timeText,
                "event " + calls::shown(step.name) + " processed after EvStop: the state machine has stopped",
                "events came after the stop, first " + calls::shown(step.name) + " at " +
                    mPositions.of(step.where));
        }
        if (step.nErrors) {
            // Only the crossing below 0 is reported: the counts 0, -1, -2, -1 make one finding, 0,
            // -1, 0, -1 make two. An unknown earlier count is treated as not negative.
            if (*step.nErrors < 0 && (!mErrorCount || *mErrorCount >= 0)) {
                add(Kind::Negative, step.where, step.timeText,
                    calls::shown(step.name) + " brought the error count to " + std::to_string(*step.nErrors) +
                        ": more errors removed than added",
                    "the error count went below 0 at " + mPositions.of(step.where));
            }
            mErrorCount = step.nErrors;
        }
        // In PrepareForOff every request is held back, in ErrorPresent only those whose state does
        // not pass during an error.
        if (step.name == nameOf<chart::EvRequestSystemState> &&
            (mState == nameOf<chart::PrepareForOff> ||
             (mState == nameOf<chart::ErrorPresent> && !promises::passesDuringError(step.state)))) {
            if (mWaitingRequests++ == 0) {
                mFirstWaiting = Mark{step.where, step.time, step.timeText};
            }
        }
        return;
    case Step::Kind::Fatal: {
        const std::string text = "\"" + calls::shown(step.name) + "\"";
        // The order of these branches matters: the first that applies gives the most specific
        // explanation, and refusedCall comes last as the general case. A fatal record that fits
        // none of them makes no finding.
        if (step.name == chart::records::clientNotSet.text && mPrepareJustSent && mPrepare) {
            mPrepareNoClient = Mark{step.where, step.time, step.timeText};
            add(Kind::NoClient, step.where, step.timeText,
                text + " on the prepareForOff of " + mPositions.of(mPrepare->where) + ": no client heard it",
                "a prepareForOff found no client at " + mPositions.of(step.where));
        } else if (mLastLifecycle && mLastLifecycle->refusal == step.name) {
            add(Kind::Refused, step.where, step.timeText, mLastLifecycle->name + " refused: " + text,
                mLastLifecycle->name + " refused at " + mPositions.of(step.where) + ": " + text);
        } else if (secondClient(step.name)) {
            add(Kind::Refused, step.where, step.timeText,
                "a second setClient: " + text + "; the new client replaces the first",
                "a second setClient at " + mPositions.of(step.where));
        } else if (refusedCall(step.name)) {
            add(Kind::Refused, step.where, step.timeText, "a call refused: " + text,
                "a call refused at " + mPositions.of(step.where) + ": " + text);
        }
        mLastLifecycle.reset();
        mPrepareJustSent = false;
        return;
    }
    default:
        return;
    }
}

// mPrepareNoClient is cleared when PrepareForOff is left, so that a record from an earlier wait
// does not explain a later one.
std::string Findings::whyUnanswered() const {
    if (mPrepareNoClient) {
        return "no client was registered (\"" + std::string(chart::records::clientNotSet.text) + "\" at " +
               mPositions.of(mPrepareNoClient->where) + ")";
    }
    return "no EvPreparedForOff came: the client did not answer";
}

// Calls the listener directly and not through add, so the finding is neither kept nor counted: the
// same wait is still to be reported by leavePrepareForOff or end, with its final length.
// mPrepareTold limits this to one message per wait.
void Findings::clock(double now, const std::string& nowText) {
    if (!mListener || !mPrepare || mPrepareTold || !mPrepare->time || now - *mPrepare->time <= mStuck) {
        return;
    }
    mPrepareTold = true;
    mListener(Finding{mPrepare->where, mPrepare->timeText,
                      "prepareForOff unanswered for " + formatDuration(now - *mPrepare->time) + " by " +
                          calls::shown(nowText) + ": the chart waits in PrepareForOff from " +
                          calls::shown(mPrepare->timeText) + " on; " + whyUnanswered(),
                      "stuck in PrepareForOff since " + at(*mPrepare),
                      kindName(static_cast<int>(Kind::StuckAtEnd))});
}

// mPrepare must be set. A wait of exactly mStuck seconds is still in time; only a longer one makes
// a finding, worded by whether EvPreparedForOff or another event ended it.
void Findings::leavePrepareForOff(const StateChange& change) {
    const auto waited = between(mPrepare->time, change.time);
    if (waited && *waited > mStuck) {
        const Mark left{change.where, change.time, change.timeText};
        const std::string wait = formatDuration(*waited);
        if (change.event == nameOf<chart::EvPreparedForOff>) {
            add(Kind::AnsweredLate, mPrepare->where, mPrepare->timeText,
                "prepareForOff answered only after " + wait + ", by EvPreparedForOff at " + at(left) +
                    (mPrepareNoClient ? "; no client was registered when it was sent (\"" +
                                            std::string(chart::records::clientNotSet.text) + "\" at " +
                                            mPositions.of(mPrepareNoClient->where) + ")"
                                      : std::string()),
                "a prepareForOff waited " + wait + " for its answer, from " + mPositions.of(mPrepare->where));
        } else {
            add(Kind::AnsweredLate, mPrepare->where, mPrepare->timeText,
                "prepareForOff unanswered for " + wait + ", until " + calls::shown(change.event) + " at " +
                    at(left) + "; " + whyUnanswered(),
                "a prepareForOff waited " + wait + " unanswered, from " + mPositions.of(mPrepare->where));
        }
    }
    // Cleared whether or not there was a finding, but only after the texts above have used them.
    mPrepare.reset();
    mPrepareNoClient.reset();
    mPrepareTold = false;
}

// A burst goes on while each episode starts within the rate's time of the one that many before it.
void Findings::episodeStarts(const Mark& start) {
    // With a rate of 0 episodes the queue would be empty when its front is read below, so that
    // case has to leave here. Every start that is stored has a time.
    if (!start.time || mFlapping.episodes == 0) {
        return;
    }
    mEpisodeStarts.push_back(start);
    if (mEpisodeStarts.size() > mFlapping.episodes) {
        mEpisodeStarts.pop_front();
    }
    // The queue holds the latest starts, as many as the rate names. With 3/60 and starts at 0, 20,
    // 50, 70 and 140 seconds, the third opens a burst (50 - 0), the fourth extends it to 4
    // episodes (70 - 20), and the fifth closes it (140 - 50 = 90).
    const bool fast = mEpisodeStarts.size() == mFlapping.episodes &&
                      *start.time - *mEpisodeStarts.front().time <= mFlapping.seconds;
    if (!fast) {
        closeBurst();
        return;
    }
    if (!mBurst) {
        mBurst = Burst{mEpisodeStarts.front(), start, mFlapping.episodes};
        return;
    }
    mBurst->last = start;
    ++mBurst->episodes;
}

void Findings::closeBurst() {
    if (!mBurst) {
        return;
    }
    const Burst burst = *mBurst;
    mBurst.reset();
    // Both times are present: first and last come from starts with a time, and stateChange moves
    // last only to a mark that has one.
    const std::string span = formatDuration(*burst.last.time - *burst.first.time);
    char rate[64];
    std::snprintf(rate, sizeof rate, "%zu/%g", mFlapping.episodes, mFlapping.seconds);
    add(Kind::Flapping, burst.first.where, burst.first.timeText,
        "errors came and went " + std::to_string(burst.episodes) + " times in " + span + ", from " +
            at(burst.first) + " to " + at(burst.last) + ": the error flaps (--flapping " + rate + ")",
        "the error flapped: " + std::to_string(burst.episodes) + " error episodes in " + span + ", " +
            mPositions.of(burst.first.where) + " to " + mPositions.of(burst.last.where));
}

void Findings::stateChange(const StateChange& change) {
    const Mark mark{change.where, change.time, change.timeText};
    // The old wait has to be closed before mPrepare is set again below, or its start would be
    // lost.
    if (change.from == nameOf<chart::PrepareForOff> && mPrepare) {
        leavePrepareForOff(change);
    }
    if (inError(change.to) && !inError(change.from)) {
        episodeStarts(mark);
    }
    if (mBurst && inError(change.from) && !inError(change.to) && mark.time) {
        mBurst->last = mark; // the burst's last episode, over until another starts
    }
    if (change.to == nameOf<chart::PrepareForOff>) {
        mPrepare = mark;
        mPrepareTold = false;
        mPrepareJustSent = true;
    }
    // In these states no request counts as held back any more. A change to ErrorPresent leaves the
    // count alone.
    if (change.to == nameOf<chart::NoErrorPresent> || change.to == nameOf<chart::Stopped>) {
        mWaitingRequests = 0;
        mFirstWaiting.reset();
    }
    if (change.event.empty()) {
        mErrorCount.reset(); // a new state machine counts from 0
    }
    // Until here mState is the state before the change; the steps that follow are judged by the
    // new one.
    mState = change.to;
}

void Findings::end(std::optional<double> lastTime, const std::string& lastTimeText) {
    // A burst that is still running when the log ends has no later start to close it, so it is
    // reported here.
    closeBurst();
    if (!mPrepare) {
        return;
    }
    const auto waited = between(mPrepare->time, lastTime);
    const bool noClient = mPrepareNoClient.has_value();
    // Reported however short the wait was, unlike the findings that compare with mStuck: mPrepare
    // is still set, so nothing has ended the wait. Without a time at either end, the length is
    // left out of the text.
    add(Kind::StuckAtEnd, mPrepare->where, mPrepare->timeText,
        "prepareForOff still unanswered when the log ends" +
            (waited ? " at " + calls::shown(lastTimeText) + ", " + formatDuration(*waited) + " later"
                    : std::string()) +
            ": the chart waits in PrepareForOff from " + calls::shown(mPrepare->timeText) + " on; " +
            whyUnanswered(),
        "stuck in PrepareForOff since " + at(*mPrepare) + ": " +
            (noClient ? "no client was registered to answer" : "the client never answered"));
}

} // namespace tarn::tracelog
