/*
 * Turns the stream of steps and state changes into counts, times and error episodes. The chart's
 * state is kept in mState, which stateChange alone moves; step reads it to decide whether a
 * system-state event fell in an error, so the order in which the two are called decides what is
 * counted. A stay is charged to its state when the next timed change or the end of the log closes
 * it. The kept details stop growing at their limits while the counts go on.
 */
#include "Summary.h"

#include <ErrorFilter.h>
#include <ShownText.h>
#include <records.h>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

bool inError(const std::string& state) {
    return state == nameOf<chart::PrepareForOff> || state == nameOf<chart::ErrorPresent>;
}

} // namespace

void Summary::step(const Step& step) {
    if (step.time) {
        mLastTime = step.time;
    }
    mLastWhere = step.where;
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        ++mLifecycleSteps;
        return;
    case Step::Kind::Event:
        ++mEvents;
        if (inError(mState) && (step.name == nameOf<chart::EvRequestSystemState> ||
                                step.name == nameOf<chart::EvNotifySystemState>)) {
            const std::string key = calls::shown(step.name) + " " + calls::shown(step.state);
            // In PrepareForOff such an event counts as held back whatever state it names; in
            // ErrorPresent passesDuringError decides, and one that passes is not counted here.
            if (mState == nameOf<chart::PrepareForOff>) {
                ++mHeldBack[key];
            } else if (!promises::passesDuringError(step.state)) {
                ++mFiltered[key];
            }
        }
        return;
    case Step::Kind::Request:
        ++mRequests;
        return;
    case Step::Kind::EngineReboot:
        ++mEngineReboots;
        return;
    case Step::Kind::Discarded:
        ++mDiscarded[calls::shown(step.name) + " in " + calls::shown(step.inState)];
        return;
    case Step::Kind::Unconsumed:
        ++mUnconsumed[calls::shown(step.name) + " in " + calls::shown(step.inState)];
        return;
    case Step::Kind::Fatal:
        ++mFatal[calls::shown(step.name)];
        return;
    }
}

void Summary::closeStay(double until, const Where& where) {
    if (mState.empty() || !mSince) {
        return;
    }
    // A time that runs backwards gives a stay of no length: with mSince at 100 and until at 40,
    // the stay is 100 to 100 and adds 0 s.
    if (until < *mSince) {
        if (mTimeWentBack++ == 0) {
            mFirstTimeBack = where;
        }
        until = *mSince;
    }
    mTimeInState[mState] += until - *mSince;
    if (mStays.size() < keptStays) {
        mStays.push_back(Stay{mState, *mSince, until});
    }
    ++mStayCount;
}

Episode* Summary::openEpisode() {
    ++mEpisodeCount;
    mInEpisode = true;
    // Past the limit the episode is still counted and under way, but it has no entry, so the
    // caller must accept null.
    if (mEpisodes.size() >= keptEpisodes) {
        return nullptr;
    }
    mEpisodes.emplace_back();
    return &mEpisodes.back();
}

// An episode runs from leaving NoErrorPresent to coming back or stopping; only the episodes
// kept in detail are written to.
void Summary::followEpisode(const StateChange& change, const Moment& moment) {
    // Worked out before openEpisode sets mInEpisode. In the 201st episode mEpisodeCount exceeds
    // keptEpisodes, so episode is null and the 200th, still at the back, is not overwritten.
    const bool opens = !mInEpisode && inError(change.to);
    Episode* episode =
        opens ? openEpisode() : (mInEpisode && mEpisodeCount <= keptEpisodes ? &mEpisodes.back() : nullptr);
    if (opens && episode != nullptr && change.from == nameOf<chart::NoErrorPresent>) {
        episode->firstError = moment;
    }
    // An episode without an entry must still be seen to end, or the next one would not open and be
    // counted.
    if (!mInEpisode || episode == nullptr) {
        mInEpisode = mInEpisode &&
                     !(change.to == nameOf<chart::NoErrorPresent> || change.to == nameOf<chart::Stopped>);
        return;
    }
    if (change.to == nameOf<chart::PrepareForOff>) {
        episode->prepareForOff = moment;
    }
    if (change.from == nameOf<chart::PrepareForOff> && change.to != nameOf<chart::Stopped>) {
        episode->prepared = moment;
    }
    // PrepareForOff to NoErrorPresent in one event passes through ErrorPresent.
    if (change.to == nameOf<chart::ErrorPresent> ||
        (change.from == nameOf<chart::PrepareForOff> && change.to == nameOf<chart::NoErrorPresent>)) {
        episode->errorPresent = moment;
    }
    if (change.to == nameOf<chart::NoErrorPresent> || change.to == nameOf<chart::Stopped>) {
        episode->over = moment;
        episode->stopped = change.to == nameOf<chart::Stopped>;
        mInEpisode = false;
    }
}

void Summary::stateChange(const StateChange& change) {
    // closeStay charges the old mState from the old mSince, so it runs before either is replaced.
    if (change.time) {
        closeStay(*change.time, change.where);
        mSince = change.time;
    }
    if (change.unseen && mUnseenMoves++ == 0) {
        mFirstUnseen = change;
    }
    ++mEntries[change.to];
    if (!change.from.empty()) {
        ++mMoves[{change.from, change.to}];
    }
    followEpisode(change, Moment{change.where, change.time, change.timeText});
    mState = change.to;
}

void Summary::end(std::optional<double> lastTime, const std::string& /*lastTimeText*/) {
    if (lastTime) {
        mLastTime = lastTime;
        closeStay(*lastTime, mLastWhere);
    }
}

} // namespace tarn::tracelog
