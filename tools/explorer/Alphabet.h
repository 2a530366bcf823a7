// The inbound calls the explorer combines: each as a scenario line, which is also how a found
// sequence is printed for replaying in the simulator. The host's lifecycle steps are letters like
// any other, so a sequence may take any road from the loaded module on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::explorer {

// Which letters an exploration plays: request and controller state carry either the system
// states that the chart and the promises tell apart (Sleep, Reboot, Shutdown and Service), a named
// state they treat as any other (Standby) and a value past the named ones, or every named state
// and that value. The other letters are the same in both.
enum class Letters { StatesTheModuleTellsApart, EveryState };

// Every letter, whichever an exploration plays.
const std::vector<std::string>& alphabet();

// Whether an exploration of these letters plays the letter; the platform's faults (the `fail`
// letters, whose roads the promises do not cover) only where asked for.
bool plays(Letters letters, bool platformFaults, std::size_t letter);

// The sequence as a scenario, one letter a line.
std::string scenarioOf(const std::vector<std::uint8_t>& letters);

} // namespace tarn::explorer
