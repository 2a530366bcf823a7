// errorhandler-explore: runs the module object, its handler and its statechart through every
// sequence of inbound calls up to a depth, from the loaded module on, and checks the module's
// promises after each step.
//
//   errorhandler-explore [--depth D] [--jobs J] [--progress]
//
// Prints "explored N states (M sequences) up to depth D: every promise holds", or the breach and
// the shortest sequence that gives it as a scenario for errorhandler-sim --promises (status 1).
#include "Alphabet.h"
#include "Exploration.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace tarn::explorer;

// The one default depth: ./dev explore runs it too.
constexpr std::size_t defaultDepth = 10;

struct Options {
    std::size_t depth = defaultDepth;
    std::size_t jobs = 2;
    bool progress = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--progress") {
            options.progress = true;
        } else if ((argument == "--depth" || argument == "--jobs") && hasValue) {
            const long value = std::strtol(argv[++index], nullptr, 10);
            if (value < 1) {
                return false;
            }
            (argument == "--depth" ? options.depth : options.jobs) = static_cast<std::size_t>(value);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: errorhandler-explore [--depth D] [--jobs J] [--progress]\n";
        return 2;
    }
    const auto progress = [&options](const Level& level) {
        if (options.progress) {
            std::cerr << "depth " << level.depth << ": " << level.states << " states, " << level.sequences
                      << " sequences" << std::endl;
        }
    };
    Finding finding;
    if (!explore(options.depth, options.jobs, progress, finding)) {
        std::cerr << "errorhandler-explore: a worker failed\n";
        return 2;
    }
    if (finding.broken) {
        std::cout << finding.breach
                  << "\nThe shortest sequence that breaks it, for errorhandler-sim --promises:\n"
                  << scenarioOf(finding.letters);
        return 1;
    }
    std::cout << "explored " << finding.states << " states (" << finding.sequences
              << " sequences) up to depth " << options.depth << ": every promise holds\n";
    return 0;
}
