// errorhandler-explore: runs the module object, its handler and its statechart through every
// state it can reach from the loaded module on, by every letter of inbound calls, and checks
// the module's promises after each step.
//
//   errorhandler-explore [--depth D] [--all-states] [--platform-faults] [--jobs J] [--verify-key]
//                        [--progress]
//
// The default run takes three passes. The first plays every letter, request and controller state
// of every named system state included, up to depth 8 and prints "explored N states (M
// sequences) up to depth 8 with every named system state: every promise holds". The second
// plays the system states that the module tells apart, a named one it treats as any other and
// an unnamed value, until no new state appears, and prints "explored all N reachable states
// (closed at depth D, M sequences): every promise holds". The third adds the platform's faults
// (the next call of a service answers with nothing) up to depth 8, judging the promises as such a
// platform narrows them and checking that no sequence takes the process down or keeps its handler:
// it prints "explored N states (M sequences) up to depth 8 with the platform's faults: every
// promise holds, no crash, every handler freed". A last line tells the time, the peak memory of
// the explorer and its workers and the bytes each kept state of the closed exploration takes.
//
// --depth D takes one pass to depth D, --all-states one with every named system state,
// --platform-faults one with the platform's faults; together, one with all they ask for. Every
// named state's space is too large to close in minutes.
//
// A broken promise is printed with the shortest sequence that gives it, as a scenario for
// errorhandler-sim --promises (status 1).
//
// --verify-key also replays each pruned sequence beside the one that first reached its key, over
// every letter that can follow, and fails (status 1) on any difference in the letters available,
// the calls made, the verdict or the next key.
#include "Alphabet.h"
#include "Exploration.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace tarn::explorer;

// Deep enough for a fault that only one named state shows to show, and for a platform's fault
// at any lifecycle step with the traffic after it, quick enough beside the closed exploration.
constexpr std::size_t everyStateDepth = 8;
constexpr std::size_t platformFaultDepth = 8;

struct Options {
    Settings settings;
    bool bounded = false;
    bool allStates = false;
    bool platformFaults = false;
    bool progress = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--progress") {
            options.progress = true;
        } else if (argument == "--verify-key") {
            options.settings.checkKeys = true;
        } else if (argument == "--all-states") {
            options.allStates = true;
        } else if (argument == "--platform-faults") {
            options.platformFaults = true;
        } else if ((argument == "--depth" || argument == "--jobs") && hasValue) {
            const long value = std::strtol(argv[++index], nullptr, 10);
            if (value < 1) {
                return false;
            }
            (argument == "--depth" ? options.settings.depth : options.settings.jobs) =
                static_cast<std::size_t>(value);
            options.bounded = options.bounded || argument == "--depth";
        } else {
            return false;
        }
    }
    return true;
}

// The passes the options ask for, in order.
std::vector<Settings> passesOf(const Options& options) {
    Settings pass = options.settings;
    if (options.allStates) {
        pass.letters = Letters::EveryState;
    }
    pass.platformFaults = options.platformFaults;
    if (options.bounded || options.allStates || options.platformFaults) {
        return {pass};
    }
    Settings everyState = pass;
    everyState.letters = Letters::EveryState;
    everyState.depth = everyStateDepth;
    Settings faults = pass;
    faults.platformFaults = true;
    faults.depth = platformFaultDepth;
    return {everyState, pass, faults};
}

int reportBreach(const Finding& finding) {
    std::cout << finding.breach
              << "\nThe shortest sequence that breaks it, for errorhandler-sim --promises:\n"
              << scenarioOf(finding.letters);
    return 1;
}

int reportDifference(const KeyDifference& difference) {
    std::cout << "the key check found two sequences with one key that go on differently"
              << (difference.continuation.empty() ? "" : " after '" + difference.continuation + "'") << ": "
              << difference.what << "\nThe first to reach the key:\n"
              << scenarioOf(difference.first) << "The later one:\n"
              << scenarioOf(difference.pruned);
    return 1;
}

void reportPass(const Settings& pass, const Finding& finding) {
    if (finding.closed) {
        std::cout << "explored all " << finding.states << " reachable states (closed at depth "
                  << finding.depth << ", " << finding.sequences << " sequences)";
    } else {
        std::cout << "explored " << finding.states << " states (" << finding.sequences
                  << " sequences) up to depth " << pass.depth;
    }
    std::cout << (pass.letters == Letters::EveryState ? " with every named system state" : "")
              << (pass.platformFaults ? " with the platform's faults" : "") << ": every promise holds"
              << (pass.platformFaults ? ", no crash, every handler freed" : "") << '\n';
    if (pass.checkKeys) {
        std::cout << "key check: " << finding.checked
                  << " pruned sequences replayed beside the first to reach their keys, over every letter: no "
                     "difference\n";
    }
}

void reportCost(const Finding& closed, std::uint64_t peakBytes, std::size_t jobs, double seconds) {
    std::array<char, 160> line{};
    std::snprintf(
        line.data(), line.size(),
        "%.1f s, peak memory %.0f MB (the explorer and its %zu workers), %.0f bytes per kept state\n",
        seconds, static_cast<double>(peakBytes) / 1e6, jobs,
        static_cast<double>(closed.keptBytes) / static_cast<double>(closed.states));
    std::cout << line.data();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: errorhandler-explore [--depth D] [--all-states] [--platform-faults] [--jobs J] "
                     "[--verify-key] [--progress]\n";
        return 2;
    }
    const auto progress = [&options](const Level& level) {
        if (options.progress) {
            std::cerr << "depth " << level.depth << ": " << level.states << " states, " << level.sequences
                      << " sequences" << std::endl;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    Finding closed;
    std::uint64_t peakBytes = 0;
    for (const Settings& pass : passesOf(options)) {
        Finding finding;
        if (!explore(pass, progress, finding)) {
            std::cerr << "errorhandler-explore: a worker failed\n";
            return 2;
        }
        if (finding.broken) {
            return reportBreach(finding);
        }
        if (!finding.differences.empty()) {
            return reportDifference(finding.differences.front());
        }
        reportPass(pass, finding);
        peakBytes = std::max(peakBytes, finding.peakBytes);
        if (finding.closed || closed.states == 0) {
            closed = finding;
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    reportCost(closed, peakBytes, options.settings.jobs, seconds.count());
    return 0;
}
