// The inbound calls the explorer combines: each as a scenario line, which is also how a found
// sequence is printed for replaying in the simulator. The host's lifecycle steps are letters like
// any other, so a sequence may take any road from the loaded module on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::explorer {

enum class Letters {
    StatesTheModuleTellsApart, // request and controller state of the states the module tells apart
    EveryState,                // of every named system state
};

// Chooses the letters before the alphabet is first read; later choices change nothing.
void chooseLetters(Letters letters);
const std::vector<std::string>& alphabet();

// The sequence as a scenario, one letter a line.
std::string scenarioOf(const std::vector<std::uint8_t>& letters);

} // namespace tarn::explorer
