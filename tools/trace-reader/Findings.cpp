#include "Findings.h"

#include "ModuleLine.h"

#include "TimeStamp.h"
#include <ShownText.h>

#include <algorithm>
#include <string_view>

namespace tarn::tracelog {

namespace {

constexpr std::size_t keptOfEachKind = 10;

// "... not set" and "... already set": a precondition of the call that wrote it did not hold, and
// the call was dropped. "mClient not set" is a notification without a client.
bool refusedCall(std::string_view text) {
    const auto endsWith = [text](std::string_view end) {
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    };
    return text != "mClient not set" && (endsWith(" not set") || endsWith(" already set"));
}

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
    std::vector<Finding>& found = mFound[kind];
    if (found.size() >= keptOfEachKind) {
        ++mOmitted[kindName(static_cast<int>(kind))];
        return;
    }
    found.push_back(Finding{where, timeText, std::move(text)});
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
        mLastLifecycle = LastStep{step.name, step.refusal};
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
        } else if (mLastLifecycle && mLastLifecycle->refusal == step.name) {
            add(Kind::Refused, step.where, step.timeText,
                mLastLifecycle->name + " refused: \"" + calls::shown(step.name) + "\"");
        } else if (secondClient(step.name)) {
            add(Kind::Refused, step.where, step.timeText,
                "a second setClient: \"" + calls::shown(step.name) + "\"; the new client replaces the first");
        } else if (refusedCall(step.name)) {
            add(Kind::Refused, step.where, step.timeText,
                "a call refused: \"" + calls::shown(step.name) + "\"");
        }
        mLastLifecycle.reset();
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

void Findings::leavePrepareForOff(const StateChange& change) {
    const auto waited = between(mPrepare->time, change.time);
    if (waited && *waited > mStuck) {
        add(Kind::Stuck, mPrepare->where, mPrepare->timeText,
            "prepareForOff unanswered for " + formatDuration(*waited) + ", until " +
                calls::shown(change.event) + " at " + mPositions.of(change.where) + " (" +
                calls::shown(change.timeText) + "); " + whyUnanswered());
    }
    mPrepare.reset();
    mPrepareNoClient.reset();
}

void Findings::stateChange(const StateChange& change) {
    if (change.from == "PrepareForOff" && mPrepare) {
        leavePrepareForOff(change);
    }
    if (change.to == "PrepareForOff") {
        mPrepare = Mark{change.where, change.time, change.timeText};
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
    if (!mPrepare) {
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
