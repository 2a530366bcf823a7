// What went wrong, found in the module's steps:
//
//   - a prepareForOff unanswered for longer than the stuck limit, or still unanswered when the
//     log ends, with why where the log tells it;
//   - "mClient not set" on a prepareForOff: no client heard it;
//   - the error count going below 0;
//   - an event processed after EvStop;
//   - a step refused ("... already set", "... not set");
//   - a gap in time longer than the stuck limit while requests were held back.
//
// Each finding names the line and time where it shows. Of each kind the first few are kept and
// the rest counted, so that a long log does not fill memory with them.
#pragma once

#include "Position.h"
#include "Step.h"

#include <cstddef>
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
    std::string kind; // the same for every finding of one kind: "unanswered prepareForOff"
};

class Findings : public StepSink {
public:
    Findings(double stuckSeconds, const Positions& positions) : mStuck(stuckSeconds), mPositions(positions) {}

    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;

    // Told of each finding as it is found, those beyond the ones kept too.
    void onFound(std::function<void(const Finding&)> listener) { mListener = std::move(listener); }
    // The log's clock has reached now with no record since (a log read as it grows): a
    // prepareForOff that has waited longer than the stuck limit is found now, not at the end.
    void clock(double now, const std::string& nowText);

    // In the order of the log.
    std::vector<Finding> found() const;
    // How many findings of each kind went beyond the ones kept, by the kind's name.
    const std::map<std::string, std::size_t>& omitted() const { return mOmitted; }

private:
    enum class Kind { Stuck, NoClient, Negative, AfterStop, Refused, Gap };
    struct Mark {
        Where where;
        std::optional<double> time;
        std::string timeText;
    };

    void add(Kind kind, const Where& where, const std::string& timeText, std::string text);
    void checkGap(const Step& step);
    void leavePrepareForOff(const StateChange& change);
    std::string whyUnanswered() const;

    double mStuck;
    const Positions& mPositions;
    std::map<Kind, std::vector<Finding>> mFound;
    std::map<std::string, std::size_t> mOmitted;
    std::function<void(const Finding&)> mListener;

    std::string mState;
    std::optional<Mark> mPrepare;         // the prepareForOff that waits for its answer
    std::optional<Mark> mPrepareNoClient; // its "mClient not set"
    bool mPrepareFound = false;           // found stuck by the clock already
    bool mPrepareJustSent = false;        // since the last event the chart entered PrepareForOff
    std::optional<int> mCount;
    std::optional<std::string> mLastLifecycle; // the step the next fatal record may belong to
    std::size_t mWaitingRequests = 0;
    std::optional<Mark> mFirstWaiting;
    std::optional<double> mLastTime;
};

} // namespace tarn::tracelog
