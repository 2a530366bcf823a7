// The simulator's command line: its options, one row each in CommandLine.cpp, from which both
// the parser and the usage text work.
#pragma once

#include "MermaidWriter.h"

#include <ModuleEntry.h>

#include <optional>
#include <string>

namespace tarn::sim {

struct Options {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string modulePath; // empty: the library beside the program
    std::string moduleName = dvcprx::dalt_mirel::kModuleName;
    std::optional<std::string> traceLevels; // given with --trace
    bool traceLocation = false;
    bool check = false;
    bool update = false;                    // with check: the scenario's expected lines become the run's
    bool promises = false;                  // check the run against the module's promises
    std::string mermaidPath;                // empty: no diagram; "-": standard output
    int mermaidSplit = kCommandsPerDiagram; // commands a diagram holds at most
    std::string scenario = "-";             // "-": standard input
};

// The options, or nothing with the reason in error.
std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error);

std::string usage();

} // namespace tarn::sim
