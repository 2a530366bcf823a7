#include "Findings.h"

#include "ModuleLine.h"

#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>

namespace tarn::tracelog {

namespace {

constexpr std::size_t keptOfEachKind = 10;

const char* kindName(int kind) {
    static const char* const names[] = {"unanswered prepareForOff",
                                        "prepareForOff without a client",
                                        "count below 0",
                                        "events after EvStop",
                                        "refused steps",
                                        "gaps while requests waited"};
    return names[kind];
}

std::optional<double> between(std::optional<double> from, std::optional<double> to) {
    if (!from || !to) {
        return std::nullopt;
    }
    return *to - *from;
}

} // namespace

void Findings::add(Kind kind, const Where& where, const std::string& timeText, std::string text) {
    Finding finding{where, timeText, std::move(text), kindName(static_cast<int>(kind))};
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
    std::stable_sort(all.begin(), all.end(), [](const Finding& left, const Finding& right) {
        return left.where.file != right.where.file ? left.where.file < right.where.file
                                                   : left.where.line < right.where.line;
    });
    return all;
}

void Findings::checkGap(const Step& step) {
    if (!step.time) {
        return;
    }
    if (mWaitingRequests > 0 && mLastTime && *step.time - *mLastTime > mStuck) {
        add(Kind::Gap, step.where, step.timeText,
            "nothing for " + formatDuration(*step.time - *mLastTime) + " while " +
                std::to_string(mWaitingRequests) + " system-state request" +
                (mWaitingRequests == 1 ? "" : "s") + " of the client waited, held back since " +
                mPositions.of(mFirstWaiting->where) + " (" + calls::shown(mFirstWaiting->timeText) + ")");
    }
    mLastTime = step.time;
}

void Findings::step(const Step& step) {
    checkGap(step);
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        mPrepareJustSent = false;
        mLastLifecycle = step.name;
        return;
    case Step::Kind::Event:
        mPrepareJustSent = false;
        mLastLifecycle.reset();
        if (mState == "Stopped") {
            add(Kind::AfterStop, step.where, step.timeText,
                "event " + calls::shown(step.name) +
                    " processed after EvStop: the state machine has stopped");
        }
        if (step.nErrors) {
            if (*step.nErrors < 0 && (!mCount || *mCount >= 0)) {
                add(Kind::Negative, step.where, step.timeText,
                    calls::shown(step.name) + " brought the error count to " + std::to_string(*step.nErrors) +
                        ": more errors removed than added");
            }
            mCount = step.nErrors;
        }
        if (step.name == "EvRequestSystemState" &&
            (mState == "PrepareForOff" || (mState == "ErrorPresent" && !passesDuringError(step.state)))) {
            if (mWaitingRequests++ == 0) {
                mFirstWaiting = Mark{step.where, step.time, step.timeText};
            }
        }
        return;
    case Step::Kind::Fatal:
        if (step.name == "mClient not set" && mPrepareJustSent && mPrepare) {
            mPrepareNoClient = Mark{step.where, step.time, step.timeText};
            add(Kind::NoClient, step.where, step.timeText,
                "\"mClient not set\" on the prepareForOff of " + mPositions.of(mPrepare->where) +
                    ": no client heard it");
        } else if (const Refusal refused = refusal(step.name); refused != Refusal::None) {
            const std::string what = refused == Refusal::Client ? std::string("setClient")
                                     : mLastLifecycle           ? *mLastLifecycle
                                                                : std::string("a step");
            add(Kind::Refused, step.where, step.timeText,
                what + " refused: \"" + calls::shown(step.name) + "\"");
        }
        mPrepareJustSent = false;
        return;
    default:
        return;
    }
}

std::string Findings::whyUnanswered() const {
    if (mPrepareNoClient) {
        return "no client was registered (\"mClient not set\" at " + mPositions.of(mPrepareNoClient->where) +
               ")";
    }
    return "no EvPreparedForOff came: the client did not answer";
}

void Findings::clock(double now, const std::string& nowText) {
    if (!mPrepare || mPrepareFound || !mPrepare->time || now - *mPrepare->time <= mStuck) {
        return;
    }
    mPrepareFound = true;
    add(Kind::Stuck, mPrepare->where, mPrepare->timeText,
        "prepareForOff unanswered for " + formatDuration(now - *mPrepare->time) + " by " +
            calls::shown(nowText) + ": the chart waits in PrepareForOff from " +
            calls::shown(mPrepare->timeText) + " on; " + whyUnanswered());
}

void Findings::leavePrepareForOff(const StateChange& change) {
    const auto waited = between(mPrepare->time, change.time);
    if (waited && *waited > mStuck && !mPrepareFound) {
        add(Kind::Stuck, mPrepare->where, mPrepare->timeText,
            "prepareForOff unanswered for " + formatDuration(*waited) + ", until " +
                calls::shown(change.event) + " at " + mPositions.of(change.where) + " (" +
                calls::shown(change.timeText) + "); " + whyUnanswered());
    }
    mPrepare.reset();
    mPrepareNoClient.reset();
    mPrepareFound = false;
}

void Findings::stateChange(const StateChange& change) {
    if (change.from == "PrepareForOff" && mPrepare) {
        leavePrepareForOff(change);
    }
    if (change.to == "PrepareForOff") {
        mPrepare = Mark{change.where, change.time, change.timeText};
        mPrepareFound = false;
        mPrepareJustSent = true;
    }
    if (change.to == "NoErrorPresent" || change.to == "Stopped") {
        mWaitingRequests = 0;
        mFirstWaiting.reset();
    }
    if (change.event.empty()) {
        mCount.reset(); // a new state machine counts from 0
    }
    mState = change.to;
}

void Findings::end(std::optional<double> lastTime, const std::string& lastTimeText) {
    if (!mPrepare || mPrepareFound) {
        return;
    }
    const auto waited = between(mPrepare->time, lastTime);
    add(Kind::Stuck, mPrepare->where, mPrepare->timeText,
        "prepareForOff still unanswered when the log ends" +
            (waited ? " at " + calls::shown(lastTimeText) + ", " + formatDuration(*waited) + " later"
                    : std::string()) +
            ": the chart waits in PrepareForOff from " + calls::shown(mPrepare->timeText) + " on; " +
            whyUnanswered());
}

} // namespace tarn::tracelog
