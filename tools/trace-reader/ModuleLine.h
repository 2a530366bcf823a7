// The module's own trace texts, recognised: the lifecycle steps, the state machine's lines
// before and after each event, the chart's reactions, discarded and unconsumed events, the
// handler's requests to the controller, and fatal records.
#pragma once

#include "LogRecord.h"

#include <records.h>

#include <optional>
#include <string>

namespace tarn::tracelog {

struct ModuleLine {
    enum class Kind {
        Lifecycle,    // name: initModule, registerModule, connectModule, stopModule, disconnectModule
        Processing,   // "Processing event [": event, states (before)
        Processed,    // "Event processed [": event, states (after)
        CurrentState, // "Current state [": states
        Unconsumed,   // "unconsumed event [": event, states
        Discarded,    // "Discarded event": event, states (short names)
        Reaction,     // "EvErrorAdded [nErrors=1]" and the like: event, nErrors or state
        Request,      // "ErrorHandler::requestSystemState [state=...]": state
        EngineReboot, // "ErrorHandler::requestEngineReboot"
        Fatal,        // any fatal record: name is its text
        Unknown,      // a record of the module that none of these describes
    };
    Kind kind = Kind::Unknown;
    std::string name;   // lifecycle step, event or fatal text
    std::string states; // the innermost active states, short names joined by ", "; empty: none
    std::optional<int> nErrors;
    std::string state; // the system state of a reaction or request, as the log names it
};

ModuleLine recognise(const LogRecord& record);

// Whether a fatal record refuses the lifecycle step whose trace line it follows: each step has
// its own ("mErrorHandler already set" for a second initModule, "mWelt not set" for a stopModule
// before connectModule, ...).
bool refusesStep(const std::string& step, const std::string& fatalText);

// Whether a fatal record that follows the lifecycle step's trace line is one of the platform's
// empty answers that the step may meet: registerModule asks for the connector; connectModule
// opens the error service and its sets, then asks for the connector and its service.
bool mayLeaveStepUndone(const std::string& step, const std::string& fatalText);

// "mClient already set": a second setClient, whose client replaces the first.
bool secondClient(const std::string& fatalText);

// The chart's leaf states by name, in the order the summary lists them.
inline constexpr const auto& chartStates = dvcprx::dalt_mirel::records::leafStateNames;

} // namespace tarn::tracelog
