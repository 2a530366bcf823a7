// What the sequence diagram makes of a trace line: a short note, and the event and state that the
// state machine's line after an event names.
//
// The run prints trace lines in full; a note keeps what a reader of the diagram needs:
// "ErrorHandler::requestSystemState [state=SystemStateService]" becomes "requestSystemState
// Service", "EvErrorAdded [nErrors=1]" becomes "EvErrorAdded nErrors=1"; namespaces, brackets
// and the machine's name go.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn::sim {

// From "NAME: Event processed [EvErrorAdded] new state [ 1: {Container::PrepareForOff} ]".
struct ProcessedEvent {
    std::string event; // EvErrorAdded
    std::string state; // PrepareForOff: the innermost active state
};

// message: a trace record's text, as after "~ Ln " in an output line.
std::optional<ProcessedEvent> processedEvent(std::string_view message);

// The note for any trace line but the machine's line after an event.
std::string shortTraceNote(std::string_view message);

} // namespace tarn::sim
