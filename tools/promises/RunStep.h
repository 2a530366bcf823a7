// One step of a run as the promise checker reads it: the inbound call that a host, the client,
// the controller or the error service made, and every call the module made in answer, in order,
// up to the point where no task was queued any more.
//
// The simulator builds these from its recorded output and the explorer from what the platform
// stand-ins and its recording client saw; the checker needs nothing else.
#pragma once

#include <Inbound.h>
#include <Outbound.h>

#include <string>
#include <vector>

namespace tarn::promises {

using calls::ErrorSet;
using calls::Inbound;
using calls::Outbound;

struct RunStep {
    std::string command; // as a scenario writes it
    int line = 0;        // its line in the scenario, where there is one
    Inbound inbound;
    std::vector<Outbound> outbound;
};

} // namespace tarn::promises
