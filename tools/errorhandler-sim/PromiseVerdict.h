// What a run's promises say of it: a transcript keeps every promise unless its header declares
// the one it breaks,
//
//   # breaks promise 3
//
// in the comment lines before its first command; it is then held to breaking that promise.
#pragma once

#include <PromiseChecker.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarn::sim {

// The promise the scenario's header says the run breaks, if it says so.
std::optional<int> declaredBrokenPromise(std::string_view scenario);

struct PromiseVerdict {
    bool kept;          // as the header has it: every promise kept, or the declared one broken
    std::string report; // a broken promise where none was declared, or why the declaration fails
    std::string note;   // for a verdict that holds: what held
};

// breach: the checker's first breach of the run (none: every promise held), after steps steps.
PromiseVerdict judgePromises(const std::string& sourceName, std::optional<int> declared,
                             const std::optional<promises::Breach>& breach, std::size_t steps);

} // namespace tarn::sim
