// One reading of one or more logs: the input, the step reader, and everyone who listens to its
// steps (timeline, summary, findings and, when asked, the promises), wired together.
#pragma once

#include "Findings.h"
#include "LogInput.h"
#include "Position.h"
#include "PromiseSteps.h"
#include "RecordLayout.h"
#include "StepReader.h"
#include "Summary.h"
#include "TimelineWriter.h"
#include "TraceEventWriter.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarn::tracelog {

struct AnalysisSettings {
    RecordLayout layout = RecordLayout::standIn();
    TimeWindow window;
    double stuckSeconds = 30;
    FlappingRate flapping;
    bool timeline = false; // written as the log is read, whatever its length
    bool promises = false;
    std::ostream* traceEvents = nullptr; // --trace-json's file
    // A log read as it grows: each finding goes into the timeline as soon as it is found.
    bool follow = false;
};

class Analysis : private StepSink {
public:
    // names: the logs, in the order they will be read; the timeline goes to out.
    Analysis(AnalysisSettings settings, std::vector<std::string> names, std::ostream& out);

    void read(std::istream& in, std::size_t file);
    // One line of a log read as it grows (LogInput::take).
    void take(std::string& line, std::size_t file, bool lastWithoutEnd);
    // The log's clock has reached now without a record since: findings that time alone makes.
    void clock(double now, const std::string& nowText);
    // After the last log: the open event is closed, and the timeline of a short log written.
    void finish();

    const InputCounts& counts() const { return mInput.counts(); }
    // The time of the last record read, of any component.
    std::optional<double> lastTime() const { return mInput.lastTime(); }
    const std::string& lastTimeText() const { return mInput.lastTimeText(); }
    const Findings& findings() const { return mFindings; }
    const Summary& summary() const { return mSummary; }
    const Positions& positions() const { return mPositions; }
    const PromiseSteps* promises() const { return mPromises.get(); }

private:
    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;

    AnalysisSettings mSettings;
    Positions mPositions;
    TimelineWriter mTimeline;
    Summary mSummary;
    Findings mFindings;
    std::unique_ptr<PromiseSteps> mPromises;
    std::unique_ptr<TraceEventWriter> mTraceEvents;
    std::vector<StepSink*> mSinks;
    StepReader mReader;
    LogInput mInput;
};

} // namespace tarn::tracelog
