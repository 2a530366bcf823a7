// One step of a run as the promise checker reads it: the inbound call that a host, the client,
// the controller or the error service made, and every call the module made in answer, in order,
// up to the point where no task was queued any more.
//
// The simulator builds these from its recorded output and the explorer from what the platform
// stand-ins and its recording client saw; the checker needs nothing else.
#pragma once

#include <Inbound.h>
#include <Outbound.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tarn::promises {

using calls::ErrorSet;
using calls::Inbound;
using calls::Outbound;

// A call into the module made from inside one of the module's own calls of the step: a client
// that answers prepareForOff from the callback, a controller that notifies from inside
// requestSystemState. It was made after the first `after` calls of the step's outbound.
struct NestedInbound {
    std::size_t after = 0;
    std::string command; // as a scenario writes it
    Inbound inbound;
};

struct RunStep {
    std::string command; // as a scenario writes it
    int line = 0;        // its line in the scenario, where there is one
    Inbound inbound;
    std::vector<Outbound> outbound;
    std::vector<NestedInbound> nested; // in the order they were made
};

} // namespace tarn::promises
