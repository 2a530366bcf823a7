// Reads a simulator run back as promise-checker steps: each recorded command with the lines
// that followed it ("< client setErrorPresent true", "= primary errorsChanged 2:1", ...).
// Trace lines and records are not calls and are left out.
#pragma once

#include "RunStep.h"

#include <Recorder.h>

#include <string>
#include <vector>

namespace tarn::promises {

RunStep stepFromLines(const std::string& command, const std::vector<std::string>& lines);

// The blocks of a run in order; the first block, before any command, is not a step.
std::vector<RunStep> stepsOf(const std::vector<sim::RecordedBlock>& blocks);

} // namespace tarn::promises
