// What a client and a controller may rely on, checked over a run one step at a time.
//
// The checker follows the run through the module's own calls (on the host, the connector, the
// controller, the error sets and the client), the error sets' reports and the calls into the
// module that a step holds, each where it was made, and after each step, when no task is
// queued, tells the first promise that the step broke. Which promises there are, what each says
// and where each holds is written in the README section "What the module promises"; breakAt's
// texts name them the same way. A call it cannot read is refused, never skipped.
#pragma once

#include "RunStep.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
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
    RelayedOneForOne,
    NoWaitWithoutQuestion,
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
    // two checkers with the same key judge every continuation alike. failuresToCome: whether
    // the continuations may arm a platform's failure; if not, how many requests are held, which
    // tells only which failures the answer takes, is left out.
    std::string stateKey(bool failuresToCome) const;

private:
    struct Broken {
        std::optional<Promise> promise;
        std::string detail;
    };
    using Result = std::optional<Broken>;

    // Where the chart stands in an error, as the calls show it: none, preparing for off (the
    // requests, notifications and the last error's removal held), or the error told.
    enum class Phase { None, Preparing, Present };
    // A controller call that the end of an error still owes.
    enum class Owed { Nothing, EngineReboot, Request };

    // A system state that a call into the module owes to the controller or the client later in
    // the same step, and the promise that says so.
    struct Relay {
        std::int32_t state = 0;
        Promise promise = Promise::RelayedOneForOne;
    };
    // What the step's calls into the module owe, and what the step did to the error.
    struct StepOwes {
        std::deque<Relay> requests;      // requestSystemState on the controller, in order
        std::deque<Relay> notifications; // notifySystemState on the client, in order
        std::string unowed;              // the first relayed call that nothing owed, if any
        Promise unowedPromise = Promise::RelayedOneForOne;
        bool changed = false; // the step began, answered or ended an error
        bool begun = false;   // a set's report began an error that is still going on
        bool clientAtBegin = false;
        std::size_t rebootsAhead = 0; // the step's engine reboots still to come
        // Requests the chart makes in the step that it owes nobody: the held ones that the answer
        // gives back beyond the last, each judged against it.
        int spareRequests = 0;
    };

    // The platform service a lifecycle step meets armed to answer with nothing, if any: the step
    // is then left undone.
    std::optional<calls::Service> faultMet(Inbound::Kind step) const;
    bool requestDroppable() const;
    void takeRequestFault();
    void clearRequestFaults(bool service);
    void dropEngineReboot();
    void dropLastRequest();
    void settleDroppedExit();
    void settleDroppedRequests();
    bool unheardRebootDue() const;
    void clearHeldRequests();

    Result follow(const RunStep& step);
    Result followCalls(const RunStep& step);
    void followInbound(const Inbound& inbound);
    void answer(bool taken);
    Result followOutbound(const Outbound& call);
    Result followControllerCall(const Outbound& call);
    Result judgeControllerCall(const Outbound& call);
    Result followClientCall(const Outbound& call);
    Result followRequest(const Outbound& call);
    Result followServiceRequest();
    Result followNotification(const Outbound& call);
    Result followErrorPresent(bool present);
    Result followPrepareForOff();
    void relayed(std::deque<Relay>& owed, const Outbound& call);
    Promise duringError() const;
    bool inOrder(Inbound::Kind step) const;
    Result checkLifecycle(const RunStep& step) const;
    Result checkEffects(const RunStep& step) const;
    Result checkSoftswitch(const RunStep& step, Phase phase) const;
    Result checkRelays() const;
    Result checkErrorBegun() const;
    Result checkAtRest() const;
    void clientGoes();
    void startError(bool fromReport);
    void endError();
    void startErrorOnReport();
    bool running() const { return mRegistered && !mStopped; }
    bool anyCountedError() const;
    bool inError() const { return mPhase != Phase::None; }

    bool mInitialised = false;
    bool mRegistered = false;
    bool mConnected = false;
    bool mStopped = false;
    bool mClient = false;
    // A client that registered during an error missed what the module told before: it is held
    // to the truth at rest from the first setErrorPresent it hears.
    bool mClientLate = false;
    std::optional<bool> mHeard; // the last setErrorPresent the registered client heard
    // From the module's request for SystemStateService, its setErrorPresent(true), its
    // prepareForOff or the first counted error a set reports to the running module, to its
    // requestEngineReboot.
    Phase mPhase = Phase::None;
    bool mAsked = false; // the registered client received a prepareForOff and nobody answered yet
    // The client asked to prepare for off went before it answered: the module must have answered
    // in its place, and a chart that still waits breaks "no wait without a question".
    bool mAnswerTaken = false;
    bool mFromReport = false;   // the error began with a set's report, as the module's own do
    bool mAfterReboot = false;  // it began after a reboot or shutdown request
    bool mServiceAsked = false; // the module's own SystemStateService of this error
    bool mPrepareSent = false;  // its prepareForOff
    bool mTellFirst = false;    // its first call on the client is still to be setErrorPresent(true)
    // The requests that came while the chart prepared for off, before the removal of the last
    // error was held and after it, each counted up to heldRequestsTold.
    int mHeldRequests = 0;
    int mHeldAfterRemoval = 0;
    bool mRemovalHeld = false;
    bool mHeldNotification = false;
    bool mCounted[2] = {false, false};          // whether each set's last report held an error of type 2
    std::optional<std::int32_t> mClientRequest; // the client's last request, while the chart stores it
    std::optional<std::int32_t> mLastControllerRequest; // since the client's last request
    std::optional<std::int32_t> mLastNotified;          // the controller's last notification, likewise
    Owed mOwed = Owed::Nothing;
    // The platform services armed to answer their next call with nothing, by calls::Service.
    std::array<bool, calls::serviceCount> mFailing{};
    StepOwes mStep;
    std::size_t mSteps = 0;
    std::optional<Breach> mBreach;
};

} // namespace tarn::promises
