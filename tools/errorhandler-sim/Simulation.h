// What the scenario interpreter drives: the module in its simulated surroundings.
//
// The interpreter checks and echoes each command and leaves carrying it out to the
// simulation; a fake simulation lets the interpreter be tested on its own.
#pragma once

#include "Command.h"

#include <string>

namespace tarn::sim {

class ISimulation {
public:
    virtual ~ISimulation() = default;

    // Why the command cannot be carried out now, for instance because its target does not
    // exist yet; empty when it can.
    virtual std::string unavailable(const Command& command) const = 0;

    // Carries out the command and returns once everything it caused has happened.
    virtual void execute(const Command& command) = 0;
};

} // namespace tarn::sim
