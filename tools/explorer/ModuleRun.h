// One sequence of inbound calls on a module object that starts from nothing: the module's own
// class and lifecycle tasks, its real handler and statechart on a queue active object, the
// stand-in error service, connector and module host library, and a client that records what it
// hears (and answers prepareForOff from the callback when a letter arms it). After each step the queue is run
// empty and the promise checker reads what the module did.
//
// The stand-ins are process-wide, so one run exists at a time in a process. The destructor tears
// everything down (the statechart stopped and released, the stand-ins reset) and ends the
// process if the handler is not freed, so that millions of runs do not grow.
#pragma once

#include "QueueActiveObject.h"

#include <PromiseChecker.h>
#include <RunStep.h>
#include <StandInObserver.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {
class ErrorHandler;
class ErrorHandlerModule;
} // namespace tarn::dvcprx::dalt_mirel

namespace tarn::calls {
class AnsweringClient;
} // namespace tarn::calls

namespace tarn::explorer {

// Collects what the module called on the stand-ins and the client, in order; installed once a
// process, for every run.
class Observations {
public:
    Observations();
    ~Observations();
    Observations(const Observations&) = delete;
    Observations& operator=(const Observations&) = delete;

    void add(promises::Outbound call) { mCalls.push_back(std::move(call)); }
    // A call into the module made from inside one of its calls, after the calls added so far.
    void addInside(const std::string& command);
    std::vector<promises::Outbound> take();
    std::vector<promises::NestedInbound> takeInside();

private:
    std::vector<promises::Outbound> mCalls;
    std::vector<promises::NestedInbound> mInside;
    calls::StandInObserver mStandIns;
};

class ModuleRun {
public:
    explicit ModuleRun(Observations& observations);
    ~ModuleRun();
    ModuleRun(const ModuleRun&) = delete;
    ModuleRun& operator=(const ModuleRun&) = delete;

    // Whether the letter's call can be made now: the client's calls need the server that the
    // connector holds, the controller's need the client that its service holds.
    bool available(const std::string& letter) const;
    // Carries out one scenario line and checks the promises after it.
    std::optional<promises::Breach> play(const std::string& letter);
    // The calls the module made in the last step, in order.
    const std::vector<promises::Outbound>& lastCalls() const { return mLastCalls; }
    // Everything that decides what the run does from here on, the checker's judgement included,
    // for runs whose platform answers or one that may fail a call once.
    std::string stateKey(bool platformFaults);

private:
    void tearDown();

    Observations& mObservations;
    const std::shared_ptr<QueueActiveObject> mActiveObject;
    std::unique_ptr<dvcprx::dalt_mirel::ErrorHandlerModule> mModule;
    std::shared_ptr<calls::AnsweringClient> mClient;
    promises::PromiseChecker mChecker;
    std::vector<promises::Outbound> mLastCalls;
};

} // namespace tarn::explorer
