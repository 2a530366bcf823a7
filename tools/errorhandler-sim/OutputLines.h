// The text of each output line, built from what the stand-ins report.
//
//   < TARGET CALL ...   a call of the module on an outside component
//   = SET errorsChanged ERROR ...   an error set's report to one subscriber; SET[N] names the
//                       subscriber by its number while the set has more than one (a reconnect)
//   ~ Ln TEXT           a trace line of level n
//   ! fatal TEXT        a fatal record
//   ! assertion TEXT    an assertion report
// Errors are written as scenarios write them: TYPE, TYPE:CODE or TYPE:CODE:MRI.
#pragma once

#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/welt/WeltHost.h>
#include <tarn/lang/Assertion.h>

#include <string>
#include <vector>

namespace tarn::sim {

std::string errorText(const iface::welt::Error& error);

std::string connectorCallLine(const dvcprx::dalt_mirel::ConnectorCall& call);
std::string weltCallLine(const iface::welt::Call& call);
std::string reportLine(iface::welt::SetId set, int subscriber, bool numbered,
                       const std::vector<iface::welt::Error>& errors);

// withLocation adds the record's component, file (without its folders), line and function.
std::string recordLine(const fen::rask::Record& record, bool withLocation);
std::string assertionLine(const lang::AssertionReport& report, bool withLocation);

} // namespace tarn::sim
