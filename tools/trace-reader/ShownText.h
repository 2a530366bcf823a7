// Text from a log as the reader prints it: valid UTF-8 as it is, invalid bytes and control
// characters as \xNN, the same form the simulator gives bad input.
#pragma once

#include <string>
#include <string_view>

namespace tarn::tracelog {

std::string shown(std::string_view text);

} // namespace tarn::tracelog
