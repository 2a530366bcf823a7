// The text of the output lines that are no calls of the module (those are CallText's), built
// from what the trace library and the assertion service report.
//
//   ~ Ln TEXT           a trace line of level n
//   ! fatal TEXT        a fatal record
//   ! assertion TEXT    an assertion report
#pragma once

#include <fen_rask_host.h>
#include <tarn/lang/Assertion.h>

#include <string>

namespace tarn::sim {

// withLocation adds the record's component, file (without its folders), line and function.
std::string recordLine(const fen::rask::Record& record, bool withLocation);
std::string assertionLine(const lang::AssertionReport& report, bool withLocation);

} // namespace tarn::sim
