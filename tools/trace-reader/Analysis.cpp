/*
 * Feeds log lines to an input stage and fans the resulting steps and state changes out to a list
 * of sinks. Lines come in through take or read, and mInput passes them to mReader, which is built
 * on this object. The sinks are called in list order, except at the end, and findings also reach
 * the timeline or the trace events through a callback.
 */
#include "Analysis.h"

namespace tarn::tracelog {

// The parameters are moved from, so the later initialisers read mSettings and mPositions, which
// must therefore be declared before the members built from them.
Analysis::Analysis(AnalysisSettings settings, std::vector<std::string> names, std::ostream& out)
    : mSettings(std::move(settings)), mPositions(std::move(names)),
      mTimeline(out, mPositions, mSettings.timeline),
      mFindings(mSettings.stuckSeconds, mSettings.flapping, mPositions),
      mPromises(mSettings.promises ? std::make_unique<PromiseSteps>(mPositions) : nullptr),
      mTraceEvents(mSettings.traceEvents
                       ? std::make_unique<TraceEventWriter>(*mSettings.traceEvents, mPositions)
                       : nullptr),
      mSinks{&mTimeline, &mSummary, &mFindings}, mReader(*this),
      mInput(mSettings.layout, mSettings.window, mReader) {
    if (mPromises) {
        mSinks.push_back(mPromises.get());
    }
    // Last, so that it hears the findings that the log's end makes before it closes the file.
    if (mTraceEvents) {
        mSinks.push_back(mTraceEvents.get());
    }
    if (mTraceEvents || mSettings.follow) {
        // The callback captures this, so the object must not be moved or copied while mFindings
        // can still call it.
        mFindings.onFound([this](const Finding& finding) {
            if (mSettings.follow) {
                mTimeline.finding(finding);
            }
            if (mTraceEvents) {
                mTraceEvents->finding(finding);
            }
        });
    }
}

void Analysis::take(std::string& line, std::size_t file, bool lastWithoutEnd) {
    mInput.take(line, file, lastWithoutEnd);
}

void Analysis::clock(double now, const std::string& nowText) {
    mFindings.clock(now, nowText);
}

void Analysis::read(std::istream& in, std::size_t file) {
    mInput.read(in, file);
}

void Analysis::finish() {
    mReader.end(mInput.lastTime(), mInput.lastTimeText());
}

// The timeline comes before mFindings, so with follow on, a finding made during this step is told
// after the timeline has taken the step.
void Analysis::step(const Step& step) {
    for (StepSink* sink : mSinks) {
        sink->step(step);
    }
}

void Analysis::stateChange(const StateChange& change) {
    for (StepSink* sink : mSinks) {
        sink->stateChange(change);
    }
}

// The timeline ends last, after the findings that the log's end makes have joined it.
void Analysis::end(std::optional<double> lastTime, const std::string& lastTimeText) {
    for (StepSink* sink : mSinks) {
        if (sink != &mTimeline) {
            sink->end(lastTime, lastTimeText);
        }
    }
    mTimeline.end(lastTime, lastTimeText);
}

} // namespace tarn::tracelog
