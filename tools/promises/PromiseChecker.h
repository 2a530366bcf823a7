// What a client and a controller may rely on, checked over a run one step at a time.
//
// The checker follows the run through the module's own calls (on the host, the connector, the
// controller, the error sets and the client) and the error sets' reports, and after each step,
// when no task is queued, tells the first promise that the step broke. Which promises there are,
// what each says and where each holds is written in the README section "What the module
// promises"; breakAt's texts name them the same way. A call it cannot read is refused, never
// skipped.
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
    // The promise broken; none when the step holds a call the checker cannot read.
    std::optional<Promise> promise;
    std::size_t step = 0; // index of the step after which it broke, from 0
    int line = 0;         // that step's line in the scenario, where there is one
    std::string command;
    std::string detail;
};

// "promise 1 (truth at rest) broken after step 7, prepared: ..." or
// "step 7, prepared: cannot read the call '< client hello'"
std::string describe(const Breach& breach);

class PromiseChecker {
public:
    // Checks one more step; the first breach is kept and every later step is ignored.
    std::optional<Breach> check(const RunStep& step);
    const std::optional<Breach>& breach() const { return mBreach; }
    std::size_t steps() const { return mSteps; }

    // Everything the checker remembers that decides how it judges the steps to come, as text:
    // two checkers with the same key judge every continuation alike.
    std::string stateKey() const;

private:
    struct Broken {
        std::optional<Promise> promise;
        std::string detail;
    };
    using Result = std::optional<Broken>;

    // A controller call that the end of an error still owes.
    enum class Owed { Nothing, EngineReboot, Request };

    Result follow(const RunStep& step);
    void followInbound(const Inbound& inbound);
    Result followOutbound(const Outbound& call);
    Result followControllerCall(const Outbound& call);
    Result followRequest(std::int32_t state);
    Result followErrorPresent(bool present);
    bool inOrder(Inbound::Kind step) const;
    Result checkLifecycle(const RunStep& step) const;
    Result checkEffects(const RunStep& step) const;
    Result checkSoftswitch(const RunStep& step, bool errorSpan, bool waiting) const;
    Result checkAtRest() const;
    void startErrorOnReport();
    bool running() const { return mRegistered && !mStopped; }
    bool anyCountedError() const;

    bool mInitialised = false;
    bool mRegistered = false;
    bool mConnected = false;
    bool mStopped = false;
    bool mClient = false;
    // A client that registered during an error missed what the module told before: it is held
    // to the truth at rest from the first setErrorPresent it hears.
    bool mClientLate = false;
    std::optional<bool> mHeard; // the last setErrorPresent the registered client heard
    bool mWaiting = false;      // a prepareForOff that the registered client received and has not answered
    // From the module's request for SystemStateService, its setErrorPresent(true) or the first
    // counted error a set reports to the running module, to its requestEngineReboot.
    bool mErrorSpan = false;
    bool mCounted[2] = {false, false};          // whether each set's last report held an error of type 2
    std::optional<std::int32_t> mClientRequest; // the client's last request, while the chart stores it
    std::optional<std::int32_t> mLastControllerRequest; // since the client's last request
    Owed mOwed = Owed::Nothing;
    std::size_t mSteps = 0;
    std::optional<Breach> mBreach;
};

} // namespace tarn::promises
