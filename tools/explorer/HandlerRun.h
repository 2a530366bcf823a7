// One sequence of inbound calls on a handler that starts from nothing: the real handler and
// statechart on a queue active object, the stand-in error service and connector, and a client
// that records what it hears. After each step the queue is run empty and the promise checker
// reads what the module did.
//
// The stand-ins are process-wide, so one run exists at a time in a process. The destructor tears
// everything down (stop, disconnect, the statechart released, the stand-ins reset) and ends the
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
class IErrorHandlerClient;
} // namespace tarn::dvcprx::dalt_mirel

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
    std::vector<promises::Outbound> take();

private:
    std::vector<promises::Outbound> mCalls;
    calls::StandInObserver mStandIns;
};

class HandlerRun {
public:
    explicit HandlerRun(Observations& observations);
    ~HandlerRun();
    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;

    // Carries out one scenario line and checks the promises after it.
    std::optional<promises::Breach> play(const std::string& command);

private:
    void execute(const std::string& command, const promises::Inbound& inbound);
    void runStep(void (dvcprx::dalt_mirel::ErrorHandler::*step)(), promises::Inbound::Kind kind);
    void setErrors(const std::string& command);
    void tearDown();

    Observations& mObservations;
    const std::shared_ptr<QueueActiveObject> mActiveObject;
    std::shared_ptr<dvcprx::dalt_mirel::IErrorHandlerClient> mClient;
    std::shared_ptr<dvcprx::dalt_mirel::ErrorHandler> mHandler;
    bool mStopped = false;
    promises::PromiseChecker mChecker;
};

} // namespace tarn::explorer
