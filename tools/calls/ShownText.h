// Outside text as the tools print it in their messages and output: valid UTF-8 as it is,
// control characters and invalid bytes as \xNN, so that garbage input gives a readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::calls {

// At most `characters` characters of text, shown as above, with "..." where it was cut short.
std::string shown(std::string_view text, std::size_t characters = std::string_view::npos);

} // namespace tarn::calls
