// The simulator's command line:
//   errorhandler-sim [--module PATH] [--name NAME] [--trace LEVELS] [--trace-location]
//                    [--check] [--promises] [--mermaid FILE] [SCENARIO]
#pragma once

#include <optional>
#include <string>

namespace tarn::sim {

struct Options {
    std::string modulePath; // empty: the library beside the program
    std::string moduleName = "DALT_ErrorHandler Module";
    std::string traceLevels = "none";
    bool traceLocation = false;
    bool check = false;
    bool promises = false;      // check the run against the module's promises
    std::string mermaidPath;    // empty: no diagram
    std::string scenario = "-"; // "-": standard input
};

// The options, or nothing with the reason in error (empty when help was asked for).
std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error);

const char* usage();

} // namespace tarn::sim
