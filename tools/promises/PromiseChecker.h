// What a client and a controller may rely on, checked over a run one step at a time.
//
// The checker follows the run as the outside components see it (the module's calls and the
// error sets' reports) and after each step, when no task is queued, tells the first promise
// that the step broke. Which promises there are and what each says is written in the README
// section "What the module promises"; breakAt's texts name them the same way.
#pragma once

#include "RunStep.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tarn::promises {

enum class Promise {
    TruthAtRest = 1,
    FilterDuringError,
    LeavingError,
    RequestsHonoured,
    Softswitch,
    ExactlyOnce,
};

const char* promiseName(Promise promise);

struct Breach {
    Promise promise;
    std::size_t step = 0; // index of the step after which it broke, from 0
    int line = 0;         // that step's line in the scenario, where there is one
    std::string command;
    std::string detail;
};

// "promise 1 (truth at rest) broken after step 7, prepared: ..."
std::string describe(const Breach& breach);

class PromiseChecker {
public:
    // Checks one more step; the first breach is kept and every later step is ignored.
    std::optional<Breach> check(const RunStep& step);
    const std::optional<Breach>& breach() const { return mBreach; }

private:
    struct Broken {
        Promise promise;
        std::string detail;
    };
    using Result = std::optional<Broken>;

    Result follow(const RunStep& step);
    Result followOutbound(const Outbound& call);
    Result followRequest(std::int32_t state);
    bool inOrder(Inbound::Kind step) const;
    Result checkLifecycle(const RunStep& step) const;
    Result checkEffects(const RunStep& step) const;
    Result checkSoftswitch(const RunStep& step, bool errorTold, bool preparing) const;
    Result checkAtRest() const;
    bool anyCountedError() const;

    bool mInitialised = false;
    bool mRegistered = false;
    bool mConnected = false;
    bool mStopped = false;
    bool mClient = false;
    // A client that registered while an error was present missed its prepareForOff, which the
    // module drops without a client; it is in step again once it hears of an error.
    bool mClientMissedError = false;
    bool mPreparing = false;  // a prepareForOff the client has not answered yet
    bool mErrorTold = false;  // the last setErrorPresent the client heard
    bool mErrorPhase = false; // from prepareForOff or setErrorPresent(true) to setErrorPresent(false)
    bool mCounted[2] = {false, false};          // whether each set's last report held an error of type 2
    std::optional<std::int32_t> mClientRequest; // the client's last request, while the chart stores it
    std::optional<std::int32_t> mLastControllerRequest; // since the client's last request
    int mAfterFalse = 0; // controller calls still owed after setErrorPresent(false)
    std::size_t mSteps = 0;
    std::optional<Breach> mBreach;
};

} // namespace tarn::promises
