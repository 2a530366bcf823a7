// The timeline: one line per step the module took, with its time and line, the event with the
// state before and after it, its count or system state, each request the handler sent, each
// discarded or unconsumed event and each fatal record.
//
// Asked for, it is written as the log is read. Otherwise it is kept while the log is short and
// written at the end; a longer log gives one line that says how to see it.
#pragma once

#include "Findings.h"
#include "Position.h"
#include "Step.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace tarn::tracelog {

class TimelineWriter : public StepSink {
public:
    static constexpr std::size_t shortLog = 200; // steps

    TimelineWriter(std::ostream& out, const Positions& positions, bool asked)
        : mOut(out), mPositions(positions), mAsked(asked) {}

    void step(const Step& step) override;
    void stateChange(const StateChange& /*change*/) override {}
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;
    // A finding as soon as it is found, at its line, in a timeline written as the log is read.
    void finding(const Finding& finding);

private:
    std::string placed(const std::string& timeText, const Where& where) const;
    std::string line(const Step& step) const;

    std::ostream& mOut;
    const Positions& mPositions;
    bool mAsked;
    std::vector<std::string> mKept;
    std::size_t mSteps = 0;
};

} // namespace tarn::tracelog
