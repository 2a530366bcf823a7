// The verdict: the first line the reader prints, one sentence on what went wrong or that nothing
// did, and the exit status that says the same.
#pragma once

#include "Findings.h"
#include "LogInput.h"
#include "PromiseSteps.h"
#include "Summary.h"

#include <optional>
#include <string>
#include <vector>

namespace tarn::tracelog {

namespace exitStatus {
inline constexpr int nothingFound = 0;
inline constexpr int found = 1;      // findings or a broken promise
inline constexpr int error = 2;      // the command line, or a file that cannot be opened, read or written
inline constexpr int noModule = 3;   // the logs hold no record of the module
inline constexpr int unreadable = 4; // a log that is no trace log: empty, binary, no line in the layout
} // namespace exitStatus

// What one log held, for telling whether it reads as a trace log at all.
struct LogShape {
    std::size_t lines = 0;
    std::size_t blank = 0;
    std::size_t binary = 0;
    std::size_t records = 0; // of any component, in the layout

    // The counts of one log: those after it less those before.
    static LogShape of(const InputCounts& before, const InputCounts& after);
};

// Why a log is no trace log, in a few words ("is empty", ...); empty when it is one.
std::optional<std::string> unreadable(const LogShape& shape, bool givenFormat);

struct Verdict {
    std::string sentence;
    int status = exitStatus::nothingFound;
};

// problems: each log that is no trace log, as "NAME WHY".
Verdict judge(const std::vector<std::string>& problems, const InputCounts& counts, const Findings& findings,
              const PromiseSteps* promises, const Summary& summary);

} // namespace tarn::tracelog
