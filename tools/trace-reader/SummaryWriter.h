// The summary as text, always written: what was read and skipped, the trace levels the log
// holds and what cannot be told without the others, the findings first, then the time in each
// state, the error episodes, the traffic held back or filtered during errors, discarded and
// unconsumed events, fatal records.
#pragma once

#include "Findings.h"
#include "LogInput.h"
#include "Position.h"
#include "Summary.h"

#include <ostream>
#include <string>
#include <vector>

namespace tarn::tracelog {

// What the log's levels do not show, one sentence each; empty when it holds all three.
std::vector<std::string> cannotTell(const InputCounts& counts);

void writeSummary(std::ostream& out, const InputCounts& counts, std::size_t files, const Findings& findings,
                  const Summary& summary, const Positions& positions);

} // namespace tarn::tracelog
