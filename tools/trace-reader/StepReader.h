// Reconstruction of the module's steps from its records, one record at a time: the lines that
// an event gives (before it, its reactions, what it discarded or left unconsumed, after it)
// become one event step; the state machine's state lists tell the chart's state.
//
// Without level 3 an event starts at its first reaction or at its "Event processed" line;
// without level 2 it is only the "Processing event" line, whose state is the one before it. A
// registerModule that the module runs, not refuses, starts a new state machine in NoErrorPresent.
#pragma once

#include "ModuleLine.h"
#include "Step.h"

#include <optional>
#include <vector>

namespace tarn::tracelog {

class StepReader {
public:
    explicit StepReader(StepSink& sink) : mSink(sink) {}

    void record(const LogRecord& record, const ModuleLine& line);
    // lastTime: where the log ends, the time of its last record of any component.
    void end(std::optional<double> lastTime, const std::string& lastTimeText);

private:
    void closeEvent();
    // The lifecycle step waiting for the next record, handed on; refusal: that record's text
    // where it refuses the step.
    void closeLifecycle(const std::string& refusal = std::string(),
                        const std::string& unanswered = std::string());
    void openEvent(const LogRecord& record, const std::string& name);
    void moveTo(const std::string& state, const Step& cause, const std::string& event, bool unseen = false);
    Step simpleStep(const LogRecord& record, Step::Kind kind) const;
    bool pendingTakes(const std::string& event) const;

    StepSink& mSink;
    std::optional<Step> mEvent;     // the event whose lines are being read
    std::vector<Step> mEventParts;  // what it discarded or left unconsumed
    std::optional<Step> mLifecycle; // the lifecycle step whose refusal would be the next record
    std::string mState;             // empty: not known
};

} // namespace tarn::tracelog
