/*
 * Reads from a scenario's header which promise it says it breaks, and compares that with the
 * breach found in its run. A run passes if it breaks nothing undeclared, or exactly the promise
 * declared.
 */
#include "PromiseVerdict.h"

namespace tarn::sim {

namespace {

constexpr std::string_view kDeclaration = "# breaks promise ";

std::string breachLine(const std::string& sourceName, const promises::Breach& breach) {
    return sourceName + ':' + std::to_string(breach.line) + ": " + promises::describe(breach);
}

} // namespace

std::optional<int> declaredBrokenPromise(std::string_view scenario) {
    while (!scenario.empty()) {
        const std::size_t end = scenario.find('\n');
        std::string_view line = scenario.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The header ends at the first line that is neither empty nor a comment.
        if (!line.empty() && line.front() != '#') {
            return std::nullopt;
        }
        if (line.substr(0, kDeclaration.size()) == kDeclaration) {
            const std::string_view number = line.substr(kDeclaration.size());
            // Only a single digit from 1 to 6 counts; "# breaks promise 12" is passed over and the
            // search goes on.
            if (number.size() == 1 && number.front() >= '1' && number.front() <= '6') {
                return number.front() - '0';
            }
        }
        scenario = end == std::string_view::npos ? std::string_view() : scenario.substr(end + 1);
    }
    return std::nullopt;
}

// On failure the message goes in the second field, on success in the third; the other stays empty.
PromiseVerdict judgePromises(const std::string& sourceName, std::optional<int> declared,
                             const std::optional<promises::Breach>& breach, std::size_t steps) {
    const std::string declaration =
        declared ? "its header says it breaks promise " + std::to_string(*declared) : "";
    if (!breach) {
        if (declared) {
            return {false, sourceName + ": " + declaration + ", but every promise holds", ""};
        }
        return {true, "", sourceName + ": " + std::to_string(steps) + " steps, every promise holds"};
    }
    if (!declared) {
        return {false, breachLine(sourceName, *breach), ""};
    }
    // A breach that names no promise cannot match a declaration, so it fails even when one was
    // declared.
    if (breach->promise && static_cast<int>(*breach->promise) == *declared) {
        return {true, "",
                sourceName + ": breaks promise " + std::to_string(*declared) + " as its header says"};
    }
    return {false, breachLine(sourceName, *breach) + " (" + declaration + ")", ""};
}

} // namespace tarn::sim
