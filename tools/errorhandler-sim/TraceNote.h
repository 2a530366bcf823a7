// What the sequence diagram makes of a trace line: a short note, and the state that a line of the
// state machine names.
//
// The run prints trace lines in full; a note keeps what a reader of the diagram needs:
// "Event processed [EvErrorAdded] new state [ 1: {Container::PrepareForOff} ]" becomes
// "EvErrorAdded → PrepareForOff", "ErrorHandler::requestSystemState [state=SystemStateService]"
// becomes "requestSystemState Service"; namespaces and brackets go.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn::sim {

// message: a trace record's text, as after "~ Ln " in an output line.
std::string shortTraceNote(std::string_view message);

// The state the machine is in after an event, from its "Event processed" line.
std::optional<std::string> stateAfterEvent(std::string_view message);

} // namespace tarn::sim
