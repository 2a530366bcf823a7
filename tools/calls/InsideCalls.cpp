/*
 * Writes the command words of calls made from inside the module's own, and adds or strips the one
 * marker that both directions share.
 */
#include "InsideCalls.h"

#include "SystemStateNames.h"

namespace tarn::calls {

namespace {

constexpr std::string_view kMarker = ">> ";

} // namespace

std::string preparedCommand() {
    return "prepared";
}

std::string controllerStateCommand(std::int32_t state) {
    return "controller state " + systemStateText(state);
}

std::string insideCallLine(const std::string& command) {
    return std::string(kMarker) + command;
}

// substr stops at the line's end, so a line shorter than the marker just compares unequal; the
// bare marker gives an empty command, not none.
std::optional<std::string> readInsideCallLine(std::string_view line) {
    if (line.substr(0, kMarker.size()) != kMarker) {
        return std::nullopt;
    }
    return std::string(line.substr(kMarker.size()));
}

} // namespace tarn::calls
