// errorhandler-explore: runs the module object, its handler and its statechart through every
// state it can reach from the loaded module on, by every letter of inbound calls, and checks
// the module's promises after each step.
//
//   errorhandler-explore [--depth D] [--jobs J] [--verify-key] [--all-states] [--progress]
//
// Without --depth it explores until no new state appears and prints "explored all N reachable
// states (closed at depth D, M sequences): every promise holds"; with it, "explored N states (M
// sequences) up to depth D: every promise holds". A second line tells the time, the peak memory
// of the explorer and its workers and the bytes each kept state takes. A broken promise is
// printed with the shortest sequence that gives it, as a scenario for errorhandler-sim
// --promises (status 1).
//
// The letters request and controller state carry the system states that the module tells apart,
// a named one it treats as any other and an unnamed value; --all-states gives them every named
// state instead, whose space is too large to close in minutes.
//
// --verify-key also replays each pruned sequence beside the one that first reached its key, over
// every letter that can follow, and fails (status 1) on any difference in the letters available,
// the calls made, the verdict or the next key.
#include "Alphabet.h"
#include "Exploration.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace tarn::explorer;

bool parse(int argc, char** argv, Settings& settings, bool& progress) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--progress") {
            progress = true;
        } else if (argument == "--verify-key") {
            settings.checkKeys = true;
        } else if (argument == "--all-states") {
            chooseLetters(Letters::EveryState);
        } else if ((argument == "--depth" || argument == "--jobs") && hasValue) {
            const long value = std::strtol(argv[++index], nullptr, 10);
            if (value < 1) {
                return false;
            }
            (argument == "--depth" ? settings.depth : settings.jobs) = static_cast<std::size_t>(value);
        } else {
            return false;
        }
    }
    return true;
}

int reportDifference(const KeyDifference& difference) {
    std::cout << "the key check found two sequences with one key that go on differently"
              << (difference.continuation.empty() ? "" : " after '" + difference.continuation + "'") << ": "
              << difference.what << "\nThe first to reach the key:\n"
              << scenarioOf(difference.first) << "The later one:\n"
              << scenarioOf(difference.pruned);
    return 1;
}

void reportCost(const Finding& finding, std::size_t jobs, double seconds) {
    char line[160];
    std::snprintf(
        line, sizeof line,
        "%.1f s, peak memory %.0f MB (the explorer and its %zu workers), %.0f bytes per kept state\n",
        seconds, static_cast<double>(finding.peakBytes) / 1e6, jobs,
        static_cast<double>(finding.keptBytes) / static_cast<double>(finding.states));
    std::cout << line;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    bool showProgress = false;
    if (!parse(argc, argv, settings, showProgress)) {
        std::cerr << "usage: errorhandler-explore [--depth D] [--jobs J] [--verify-key] [--all-states] "
                     "[--progress]\n";
        return 2;
    }
    const auto progress = [showProgress](const Level& level) {
        if (showProgress) {
            std::cerr << "depth " << level.depth << ": " << level.states << " states, " << level.sequences
                      << " sequences" << std::endl;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    Finding finding;
    if (!explore(settings, progress, finding)) {
        std::cerr << "errorhandler-explore: a worker failed\n";
        return 2;
    }
    if (finding.broken) {
        std::cout << finding.breach
                  << "\nThe shortest sequence that breaks it, for errorhandler-sim --promises:\n"
                  << scenarioOf(finding.letters);
        return 1;
    }
    if (!finding.differences.empty()) {
        return reportDifference(finding.differences.front());
    }
    if (finding.closed) {
        std::cout << "explored all " << finding.states << " reachable states (closed at depth "
                  << finding.depth << ", " << finding.sequences << " sequences): every promise holds\n";
    } else {
        std::cout << "explored " << finding.states << " states (" << finding.sequences
                  << " sequences) up to depth " << settings.depth << ": every promise holds\n";
    }
    if (settings.checkKeys) {
        std::cout << "key check: " << finding.checked
                  << " pruned sequences replayed beside the first to reach their keys, over every letter: no "
                     "difference\n";
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    reportCost(finding, settings.jobs, seconds.count());
    return 0;
}
