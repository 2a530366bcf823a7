// --promises: the module's promises judged over what a log shows. The only place that knows
// the promise checker; everything else hands it steps.
#pragma once

#include "LogInput.h"
#include "Position.h"
#include "Step.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn::tracelog {

class PromiseSteps : public StepSink {
public:
    explicit PromiseSteps(const Positions& positions);
    ~PromiseSteps() override;
    PromiseSteps(const PromiseSteps&) = delete;
    PromiseSteps& operator=(const PromiseSteps&) = delete;

    void step(const Step& step) override;
    void stateChange(const StateChange& change) override;
    void end(std::optional<double> lastTime, const std::string& lastTimeText) override;

    // Which promises the log's levels let the checker judge, and what it found.
    std::vector<std::string> report(const InputCounts& counts) const;
    bool broken() const;
    // "promise 3 (leaving an error) broken at line 14"; empty while none is.
    std::optional<std::string> breachHeadline() const;
    // Whether the log's levels let the checker judge any promise.
    static bool judgesAny(const InputCounts& counts);

private:
    struct Run;
    std::unique_ptr<Run> mRun;
};

} // namespace tarn::tracelog
