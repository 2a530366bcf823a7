/*
 * Builds the call sequences of an error's entry and exit as plain values, and filters, prints and
 * joins such sequences. Each function returns a new vector and keeps no state.
 */
#include "error_present_calls.h"

#include <algorithm>
#include <iterator>

namespace tarn::dvcprx::dalt_mirel {

CallLog errorEntry() {
    return {ownerCall::setErrorPresent(true), ownerCall::notifySystemState(SystemStateSleep)};
}

// The order counts: the phase checker recognises an exit by its first call and expects the others
// in exactly this sequence.
CallLog errorExit(std::int32_t requested, std::int32_t current) {
    return {ownerCall::setErrorPresent(false), ownerCall::requestEngineReboot(),
            ownerCall::requestSystemState(requested), ownerCall::notifySystemState(current)};
}

CallLog callsTo(calls::Party party, const CallLog& calls) {
    CallLog to;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(to),
                 [party](const OwnerCall& call) { return calls::partyOf(call) == party; });
    return to;
}

std::vector<std::string> linesOf(const CallLog& calls) {
    std::vector<std::string> lines;
    lines.reserve(calls.size());
    for (const OwnerCall& call : calls) {
        lines.push_back(calls::lineOf(call));
    }
    return lines;
}

} // namespace tarn::dvcprx::dalt_mirel

namespace tarn::calls {

// The left operand is taken by value, so it can grow here without changing the caller's vector.
std::vector<Outbound> operator+(std::vector<Outbound> first, const std::vector<Outbound>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace tarn::calls
