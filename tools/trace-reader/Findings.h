// What went wrong, found in the module's steps:
//
//   - a prepareForOff still unanswered when the log ends, or answered later than the stuck limit,
//     with why where the log tells it;
//   - errors that come and go faster than the flapping rate allows: a burst of error episodes;
//   - "mClient not set" on a prepareForOff: no client heard it;
//   - a gap in time longer than the stuck limit while requests were held back;
//   - the error count going below 0;
//   - an event processed after EvStop;
//   - a lifecycle step refused, a second client, a call refused ("... already set", "... not set").
//
// Each finding names the line and time where it shows, and says in a few words what went wrong
// for the verdict; the kinds are listed from the worst. Of each kind the first few are kept and
// the rest counted, so that a long log does not fill memory with them.
#pragma once

#include "Position.h"
#include "Step.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarn::tracelog {

struct Finding {
    Where where;
    std::string timeText;
    std::string text;
    std::string headline; // what went wrong, in a few words, with the line
    std::string kind;     // the same for every finding of one kind: "unanswered prepareForOff"
};

// --flapping N/SECONDS: N error episodes that start within SECONDS are a burst.
struct FlappingRate {
    std::size_t episodes = 3;
    double seconds = 60;
};

class Findings : public StepSink {
public:
    Findings(double stuckSeconds, FlappingRate flapping, const Positions& positions)
        : mStuck(stuckSeconds), mFlapping(flapping), mPositions(positions) {}

    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;

    // Told of each finding as it is found, those beyond the ones kept too, and of a
    // prepareForOff that the clock finds waiting.
    void onFound(std::function<void(const Finding&)> listener) { mListener = std::move(listener); }
    // The log's clock has reached now with no record since (a log read as it grows): a
    // prepareForOff that has waited longer than the stuck limit is told of at once, once. It is
    // no finding of the log's own: how long the wait lasts, the log's end or its answer tells.
    void clock(double now, const std::string& nowText);

    // In the order of the log.
    std::vector<Finding> found() const;
    // The first of the worst kind found; empty when there is none.
    std::optional<Finding> worst() const;
    // Whether a prepareForOff is still unanswered when the log ends.
    bool stuck() const { return mFound.count(Kind::StuckAtEnd) > 0; }
    // How many findings there are, those not kept included.
    std::size_t count() const;
    // How many findings of each kind went beyond the ones kept, by the kind's name.
    const std::map<std::string, std::size_t>& omitted() const { return mOmitted; }

private:
    enum class Kind { StuckAtEnd, Flapping, AnsweredLate, NoClient, Gap, Negative, AfterStop, Refused };
    struct Mark {
        Where where;
        std::optional<double> time;
        std::string timeText;
    };
    struct Burst {
        Mark first;
        Mark last; // where its last episode ended, or began while it goes on
        std::size_t episodes = 0;
    };

    void add(Kind kind, const Where& where, const std::string& timeText, std::string text,
             std::string headline);
    void checkGap(const Step& step);
    void leavePrepareForOff(const StateChange& change);
    void episodeStarts(const Mark& start);
    void closeBurst();
    std::string whyUnanswered() const;
    std::string at(const Mark& mark) const;

    double mStuck;
    FlappingRate mFlapping;
    const Positions& mPositions;
    std::map<Kind, std::vector<Finding>> mFound;
    std::map<std::string, std::size_t> mOmitted;
    std::size_t mCount = 0;
    std::function<void(const Finding&)> mListener;

    std::string mState;
    std::optional<Mark> mPrepare;         // the prepareForOff that waits for its answer
    std::optional<Mark> mPrepareNoClient; // its "mClient not set"
    bool mPrepareTold = false;            // told of by the clock already
    bool mPrepareJustSent = false;        // since the last event the chart entered PrepareForOff
    std::optional<int> mErrorCount;
    struct LastStep {
        std::string name;
        std::string refusal;
    };
    std::optional<LastStep> mLastLifecycle; // the step the next fatal record may belong to
    std::size_t mWaitingRequests = 0;
    std::optional<Mark> mFirstWaiting;
    std::optional<double> mLastTime;
    std::deque<Mark> mEpisodeStarts; // the last few, as many as a burst needs
    std::optional<Burst> mBurst;
};

} // namespace tarn::tracelog
