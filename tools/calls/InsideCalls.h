// Calls into the module that the stand-ins make from inside the module's own calls: a client
// that answers prepareForOff from the callback, a controller that notifies from inside
// requestSystemState. Each is named by the scenario command that makes the same call, so that
// the tools read it as they read any inbound call; a transcript shows it as ">> COMMAND" among
// the lines of the step it was made in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::calls {

// Told of each such call, with its command, just before it is made, on the caller's thread.
using InsideCallSink = std::function<void(const std::string& command)>;

// The client's answer to prepareForOff.
std::string preparedCommand();
// The controller-state service's notifySystemState.
std::string controllerStateCommand(std::int32_t state);

// The transcript line of such a call, and the command of a line that is one.
std::string insideCallLine(const std::string& command);
std::optional<std::string> readInsideCallLine(std::string_view line);

} // namespace tarn::calls
