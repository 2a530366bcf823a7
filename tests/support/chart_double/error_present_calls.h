// What ErrorPresent's entry and exit call on the chart's owner, in order, as the tests know it.
// Every test that spells out the start or the end of an error builds it from these, and the phase
// checker expects them, so a new call of the entry or the exit is one line in the source beside
// this header. The chart (errorstate.cpp) has its own code: this is what it is held to.
#pragma once

#include "owner_call.h"

#include <CallText.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

// On entering ErrorPresent.
CallLog errorEntry();

// On leaving ErrorPresent, with the states stored by then: the last requested system state and
// the last notified one.
CallLog errorExit(std::int32_t requested, std::int32_t current);

// Those of the calls that go to the party, in order: what the client alone hears of them.
CallLog callsTo(calls::Party party, const CallLog& calls);

// The calls as the simulator writes them, one line each: "< client setErrorPresent true".
std::vector<std::string> linesOf(const CallLog& calls);

} // namespace tarn::dvcprx::dalt_mirel

namespace tarn::calls {

// One sequence of calls after another: errorEntry() + errorExit(...). Declared beside the
// calls, so that argument lookup finds it from every test's namespace.
std::vector<Outbound> operator+(std::vector<Outbound> first, const std::vector<Outbound>& then);

} // namespace tarn::calls
