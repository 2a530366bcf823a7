// Which owner calls the statechart may make in which of its phases, judged one call at a time.
//
// The phases are the chart's leaves as its owner sees them: no error present, preparing for off
// (after the request for SystemStateService and prepareForOff), error present (from the calls of
// ErrorPresent's entry until those of its exit, as error_present_calls.h has them) and stopped. Whoever
// drives the chart feeds every owner call to next(), in order, and says when a machine starts and when it
// stops or goes; each call that may not come where it came is kept as a fault. What the calls carried beyond
// the fixed values (which requested or notified state passed) is the driver's to judge, with the
// role that next() gives each call.
#pragma once

#include "owner_call.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

// Named after the chart's leaves; None before a machine starts, and while no state is active.
enum class Phase { None, NoErrorPresent, PrepareForOff, ErrorPresent, Stopped };

const char* nameOf(Phase phase);

class ChartPhases {
public:
    // What a call was in the phase it came in.
    enum class Role {
        Relayed,        // a requested or notified system state passed on
        Softswitch,     // softswitchUnconsumed or signalSoftswitchToErrorService
        ServiceRequest, // requestSystemState(SystemStateService) with no error present: the first
                        // error's when prepareForOff follows, otherwise a relayed request
        PrepareForOff,  // prepareForOff, directly after a ServiceRequest
        Entry,          // ErrorPresent's entry actions
        Exit,           // ErrorPresent's exit actions
        Fault,          // a call that may not come here
    };

    // A machine has been initiated: no error is present.
    void started();
    // The machine reached Stopped or was dropped, after the exit actions that this made.
    void stopped();

    Role next(const OwnerCall& call);

    Phase phase() const { return mPhase; }
    // Whether ErrorPresent's entry or exit actions have begun and not all come: the owner's calls
    // may not end here.
    bool amidEntryOrExit() const { return !mExpected.empty(); }
    const std::vector<std::string>& faults() const { return mFaults; }

private:
    Role noErrorPresent(const OwnerCall& call, bool afterServiceRequest);
    Role preparingForOff(const OwnerCall& call);
    Role errorPresent(const OwnerCall& call);
    Role expected(const OwnerCall& call);
    // The first call of the entry or exit begins it: the rest are expected next.
    Role begin(const OwnerCall& call, const CallLog& calls, Role role, Phase phase);
    Role fault(const std::string& what, const OwnerCall* call = nullptr);

    Phase mPhase = Phase::None;
    // The calls still to come of the entry or exit under way, in order, and which of the two.
    CallLog mExpected;
    Role mExpectedRole = Role::Entry;
    OwnerCall mLast;
    bool mAfterServiceRequest = false;
    std::size_t mCount = 0;
    std::vector<std::string> mFaults;
};

} // namespace tarn::dvcprx::dalt_mirel
