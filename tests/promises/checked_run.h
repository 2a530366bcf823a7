// A run written as a transcript, checked for the promises: "> command" opens a step, the lines
// below it are what followed, and ">> command" is a call into the module made from inside the
// module's call above it.
#pragma once

#include <PromiseChecker.h>
#include <TranscriptSteps.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarn::promises {

// The first breach of the run, if any.
inline std::optional<Breach> checkRun(const std::string& transcript) {
    std::istringstream in(transcript);
    std::vector<RunStep> steps;
    std::string command;
    std::vector<std::string> lines;
    bool open = false;
    const auto close = [&] {
        if (open) {
            steps.push_back(sim::stepFromLines(command, lines));
        }
        lines.clear();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) == 0) {
            close();
            command = line.substr(2);
            open = true;
        } else if (!line.empty()) {
            lines.push_back(line);
        }
    }
    close();
    PromiseChecker checker;
    for (const RunStep& step : steps) {
        if (auto breach = checker.check(step)) {
            return breach;
        }
    }
    return std::nullopt;
}

inline void PrintTo(const Breach& breach, std::ostream* out) {
    *out << describe(breach);
}

// A registered, connected module with a client, which asked for SystemStateStandby.
inline const std::string prelude = R"(
> init
< host confirmInitModule
> register
< connector setErrorHandler
< host confirmRegisterModule
> connect
= primary errorsChanged
= secondary errorsChanged
< controller setClient
< host confirmConnectModule
> client
> request SystemStateStandby
< controller requestSystemState SystemStateStandby
)";
inline constexpr std::size_t preludeSteps = 5;

// An error of type 2 begins, and the client is asked to prepare for off; it answers; it ends.
inline const std::string firstError = R"(
> errors primary 2:1
= primary errorsChanged 2:1
< controller requestSystemState SystemStateService
< client prepareForOff
)";

inline const std::string errorPresent = firstError + R"(
> prepared
< client setErrorPresent true
< client notifySystemState SystemStateSleep
)";

inline const std::string errorEnds = R"(
> errors primary
= primary errorsChanged
< client setErrorPresent false
< controller requestEngineReboot
< controller requestSystemState SystemStateStandby
< client notifySystemState SystemStateSleep
)";

} // namespace tarn::promises
