// One step the module took, as its log shows it, and a move of its chart from one state to
// another, as the reader follows it.
#pragma once

#include "LogRecord.h"

#include <optional>
#include <string>

namespace tarn::tracelog {

struct Step {
    enum class Kind {
        Lifecycle,    // name: the step
        Event,        // name: the event; before and after as the log shows them
        Request,      // the handler's requestSystemState: state
        EngineReboot, // the handler's requestEngineReboot
        Discarded,    // name: the event; inState
        Unconsumed,   // name: the event; inState
        Fatal,        // name: the record's text
    };
    Kind kind = Kind::Fatal;
    // A lifecycle step the module refused: the text of the fatal record that follows its line.
    // A refused step changes nothing; registerModule starts a new state machine only when run.
    std::string refusal;
    // A registerModule or connectModule followed by a platform's empty answer that it may have
    // met: the record's text. The log alone does not always tell whether the step met it or a
    // later request whose own line the log's levels leave out.
    std::string unanswered;
    Where where;
    std::string timeText;
    std::optional<double> time;
    std::string name;
    std::optional<std::string> before; // the state before the event, where level 3 shows it
    std::optional<std::string> after;  // the state after the event, where level 2 shows it
    std::optional<int> nErrors;        // the count after EvErrorAdded or EvErrorRemoved
    std::string state;                 // the system state of an event or request
    std::string inState;
};

struct StateChange {
    std::string from; // empty: not known before
    std::string to;
    Where where;
    std::optional<double> time;
    std::string timeText;
    std::string event; // the event that made it, empty for a new machine
    // Known only from the state before an event, which differs from where the log left the
    // chart: the log misses the steps between (lines lost, levels switched off for a while).
    bool unseen = false;
};

// What the reader hands its sinks, in the log's order: each step, then the state changes it
// made, then what it discarded or left unconsumed; and at last where the log ended. A lifecycle
// step is handed on with the next record of the module, which tells whether it was refused.
class StepSink {
public:
    virtual ~StepSink() = default;
    virtual void step(const Step& step) = 0;
    virtual void stateChange(const StateChange& change) = 0;
    // The time of the last record read, where there is one.
    virtual void end(std::optional<double> lastTime, const std::string& lastTimeText) = 0;
};

} // namespace tarn::tracelog
