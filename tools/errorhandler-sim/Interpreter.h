// The scenario interpreter: reads scenario lines, echoes each command into the recorder,
// collects the expected lines that follow it, and has the simulation carry the command out; the
// comment lines go to the recorder too, for the diagram.
//
// A line that is no valid command, a command whose target does not exist yet, and any command
// after 'unload' are errors of the scenario: each is reported on the diagnostics stream with
// the source name and line number. run() takes a whole scenario as bytes (any bytes: a
// scenario may hold garbage) and stops at the first error; handleLine() takes one line at a
// time and lets the caller decide whether to go on.
#pragma once

#include "Recorder.h"
#include "Simulation.h"

#include <ostream>
#include <string>
#include <string_view>

namespace tarn::sim {

class Interpreter {
public:
    Interpreter(ISimulation& simulation, Recorder& recorder, std::string sourceName,
                std::ostream& diagnostics);

    // Handles one line (without its line end); false when the line is an error.
    bool handleLine(int number, std::string_view line);

    // Handles every line of the scenario until the first error; a UTF-8 byte-order mark at its
    // start is skipped. Returns 0, or 2 after an error.
    int run(std::string_view scenario);

private:
    bool fail(int number, const std::string& reason);

    ISimulation& mSimulation;
    Recorder& mRecorder;
    std::string mSourceName;
    std::ostream& mDiagnostics;
    bool mUnloaded = false;
};

} // namespace tarn::sim
