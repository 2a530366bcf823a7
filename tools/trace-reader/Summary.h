// What the summary tells of a log, gathered one step at a time: the time spent in each state,
// the error episodes with their durations, the system-state traffic held back or filtered
// during errors, discarded and unconsumed events by kind, fatal records by text.
//
// The counts are kept whole; of the episodes and of the chart's stays in its states only the
// first ones are kept in detail, so that memory does not grow with the log.
#pragma once

#include "Step.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarn::tracelog {

struct Moment {
    Where where;
    std::optional<double> time;
    std::string timeText;
};

struct Episode {
    std::optional<Moment> firstError;    // empty when the log starts inside the episode
    std::optional<Moment> prepareForOff; // empty on the way straight to ErrorPresent
    std::optional<Moment> prepared;      // EvPreparedForOff
    std::optional<Moment> errorPresent;
    std::optional<Moment> over; // the last error gone, or the machine stopped
    bool stopped = false;       // over by EvStop, not by the last error
};

// The chart in one state from start to end.
struct Stay {
    std::string state;
    double start = 0;
    double end = 0;
};

class Summary : public StepSink {
public:
    static constexpr std::size_t keptEpisodes = 200;
    static constexpr std::size_t keptStays = 500;

    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;

    const std::map<std::string, double>& timeInState() const { return mTimeInState; }
    const std::map<std::string, std::size_t>& entries() const { return mEntries; }
    const std::map<std::pair<std::string, std::string>, std::size_t>& moves() const { return mMoves; }
    const std::vector<Episode>& episodes() const { return mEpisodes; }
    std::size_t episodeCount() const { return mEpisodeCount; }
    const std::vector<Stay>& stays() const { return mStays; }
    std::size_t stayCount() const { return mStayCount; }
    std::optional<double> lastTime() const { return mLastTime; }
    // Moves at which the log's time went back (a clock set back, logs given out of order); the
    // stay before such a move counts no time.
    std::size_t timeWentBack() const { return mTimeWentBack; }
    // Moves the log does not show, known from the state before a later event.
    std::size_t unseenMoves() const { return mUnseenMoves; }
    const std::optional<StateChange>& firstUnseen() const { return mFirstUnseen; }
    const std::optional<Where>& firstTimeBack() const { return mFirstTimeBack; }

    // Keyed by "EvRequestSystemState SystemStateStandby" and the like.
    const std::map<std::string, std::size_t>& heldBack() const { return mHeldBack; }
    const std::map<std::string, std::size_t>& filtered() const { return mFiltered; }
    // Keyed by "EVENT in STATE".
    const std::map<std::string, std::size_t>& discarded() const { return mDiscarded; }
    const std::map<std::string, std::size_t>& unconsumed() const { return mUnconsumed; }
    const std::map<std::string, std::size_t>& fatal() const { return mFatal; }
    std::size_t lifecycleSteps() const { return mLifecycleSteps; }
    std::size_t events() const { return mEvents; }
    std::size_t requests() const { return mRequests; }
    std::size_t engineReboots() const { return mEngineReboots; }

private:
    void closeStay(double until, const Where& where);
    void followEpisode(const StateChange& change, const Moment& moment);
    Episode* openEpisode();

    std::map<std::string, double> mTimeInState;
    std::map<std::string, std::size_t> mEntries;
    std::map<std::pair<std::string, std::string>, std::size_t> mMoves;
    std::string mState;
    std::optional<double> mSince;
    std::optional<double> mLastTime;
    Where mLastWhere;
    std::size_t mTimeWentBack = 0;
    std::size_t mUnseenMoves = 0;
    std::optional<StateChange> mFirstUnseen;
    std::optional<Where> mFirstTimeBack;

    std::vector<Episode> mEpisodes;
    std::size_t mEpisodeCount = 0;
    bool mInEpisode = false;
    std::vector<Stay> mStays;
    std::size_t mStayCount = 0;

    std::map<std::string, std::size_t> mHeldBack;
    std::map<std::string, std::size_t> mFiltered;
    std::map<std::string, std::size_t> mDiscarded;
    std::map<std::string, std::size_t> mUnconsumed;
    std::map<std::string, std::size_t> mFatal;
    std::size_t mLifecycleSteps = 0;
    std::size_t mEvents = 0;
    std::size_t mRequests = 0;
    std::size_t mEngineReboots = 0;
};

} // namespace tarn::tracelog
