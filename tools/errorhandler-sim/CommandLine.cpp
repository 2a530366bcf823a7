#include "CommandLine.h"

#include <string_view>

namespace tarn::sim {

std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error) {
    Options options;
    bool scenarioGiven = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const auto value = [&](std::string& target) {
            if (index + 1 >= argc) {
                error = std::string(argument) + " needs a value";
                return false;
            }
            target = argv[++index];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            error.clear();
            return std::nullopt;
        }
        if (argument == "--module") {
            if (!value(options.modulePath)) {
                return std::nullopt;
            }
        } else if (argument == "--name") {
            if (!value(options.moduleName)) {
                return std::nullopt;
            }
        } else if (argument == "--trace") {
            if (!value(options.traceLevels)) {
                return std::nullopt;
            }
        } else if (argument == "--mermaid") {
            if (!value(options.mermaidPath)) {
                return std::nullopt;
            }
        } else if (argument == "--trace-location") {
            options.traceLocation = true;
        } else if (argument == "--check") {
            options.check = true;
        } else if (argument == "--promises") {
            options.promises = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            error = "unknown option " + std::string(argument);
            return std::nullopt;
        } else if (scenarioGiven) {
            error = "only one scenario may be given";
            return std::nullopt;
        } else {
            options.scenario = std::string(argument);
            scenarioGiven = true;
        }
    }
    return options;
}

const char* usage() {
    return "usage: errorhandler-sim [--module PATH] [--name NAME] [--trace LEVELS] [--trace-location]\n"
           "                        [--check] [--promises] [--mermaid FILE] [SCENARIO]\n"
           "  --module PATH     the module library (default: the one beside the program)\n"
           "  --name NAME       the module to ask GetVuskModule for (default \"DALT_ErrorHandler Module\")\n"
           "  --trace LEVELS    trace levels enabled from the start: 1,2,3 in any selection, or none\n"
           "  --trace-location  add component, file, line and function to trace and fatal lines\n"
           "  --check           compare the output with the expected lines of the scenario\n"
           "  --promises        check the run against the module's promises; a broken one is status 1\n"
           "  --mermaid FILE    write the run as a Markdown file with a Mermaid sequence diagram\n"
           "  SCENARIO          the scenario file; '-' or none reads standard input\n"
           "Exit status: 0 done, 1 --check found differences or a promise broke, 2 error of the simulator or "
           "the scenario,\n"
           "3 assertion report.\n";
}

} // namespace tarn::sim
