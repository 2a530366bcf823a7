#include "Analysis.h"

namespace tarn::tracelog {

Analysis::Analysis(AnalysisSettings settings, std::vector<std::string> names, std::ostream& out)
    : mSettings(std::move(settings)), mPositions(std::move(names)),
      mTimeline(out, mPositions, mSettings.timeline),
      mFindings(mSettings.stuckSeconds, mSettings.flapping, mPositions),
      mPromises(mSettings.promises ? std::make_unique<PromiseSteps>(mPositions) : nullptr),
      mSinks{&mTimeline, &mSummary, &mFindings}, mReader(*this),
      mInput(mSettings.layout, mSettings.window, mReader) {
    if (mPromises) {
        mSinks.push_back(mPromises.get());
    }
}

void Analysis::read(std::istream& in, std::size_t file) {
    mInput.read(in, file);
}

void Analysis::finish() {
    mReader.end(mInput.lastTime(), mInput.lastTimeText());
}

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

void Analysis::end(std::optional<double> lastTime, const std::string& lastTimeText) {
    for (StepSink* sink : mSinks) {
        sink->end(lastTime, lastTimeText);
    }
}

} // namespace tarn::tracelog
