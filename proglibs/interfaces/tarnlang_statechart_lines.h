// The texts of the logged state machine's lines, for the base that writes them and the tools
// that read them (tarnlang_trace_reading.h).
//
// Each line reads "<machine name>: <text>". The event lines' text is
//   <opening><event's short name><middle><state list>]
// and the state list holds, for each active innermost state, "<n>: {<state path>} ", numbered
// from 1, the path joining the short names of the state and its enclosing states, outermost
// first, with "::". The discard line names the event and the state by their full type names.
#pragma once

#include "tarnlang_trace_line.h"

namespace tarn::lang {

// Format of every line of a machine: its name and the text.
inline constexpr char machineLineFormat[] = "%s: %s";

struct EventLineText {
    const char* opening;
    const char* middle;
};

// Before an event from outside is processed, at processingLevel.
inline constexpr EventLineText processingEventText{"Processing event [", "] current state [ "};
// After it and every event that it caused, at the machine's level.
inline constexpr EventLineText eventProcessedText{"Event processed [", "] new state [ "};
// An event that no active state handles, at the machine's level; the current-state line follows.
inline constexpr EventLineText unconsumedEventText{"unconsumed event [", "] in state [ "};
// "Current state [<state list>]", at the machine's level.
inline constexpr char currentStateOpening[] = "Current state [";

inline constexpr char stateListOpening[] = ": {";
inline constexpr char stateListClosing[] = "} ";
inline constexpr char statePathSeparator[] = "::";

inline constexpr int processingLevel = 3;
inline constexpr int machineLevel = 2;

inline constexpr TraceLine<2> discardedEvent{2, "Discarded event %s in state %s", {"event", "state"}};

} // namespace tarn::lang
