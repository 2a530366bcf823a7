// The inbound calls the explorer combines: each as a scenario line, which is also how a found
// sequence is printed for replaying in the simulator.
#pragma once

#include <string>
#include <vector>

namespace tarn::explorer {

// The steps before every sequence: the host's first three steps and the client registering.
const std::vector<std::string>& prelude();

// Every letter but the last may come anywhere in a sequence; the last (stop) only at its end.
const std::vector<std::string>& alphabet();
bool endsSequence(std::size_t letter);

} // namespace tarn::explorer
