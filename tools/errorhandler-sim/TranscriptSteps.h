// Reads a simulator run back as promise-checker steps: each recorded command, read by the
// scenario parser, with the lines that followed it ("< client setErrorPresent true",
// "= primary errorsChanged 2:1", ...) and the calls made into the module from inside its calls
// (">> prepared"), each after the calls above it. Trace lines and records are not calls and are
// left out.
#pragma once

#include "Command.h"
#include "Recorder.h"

#include <RunStep.h>

#include <string>
#include <vector>

namespace tarn::sim {

// The inbound call that a command makes: its row's kind, with the values it carried.
calls::Inbound inboundOf(const Command& command);

promises::RunStep stepFromLines(const std::string& command, const std::vector<std::string>& lines);

// The blocks of a run in order; the first block, before any command, is not a step.
std::vector<promises::RunStep> stepsOf(const std::vector<RecordedBlock>& blocks);

} // namespace tarn::sim
