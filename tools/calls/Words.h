// How the tools write a number and an error in one word, and read them back: the scenarios'
// arguments, the transcripts' report lines and the explorer's letters all use these.
#pragma once

#include "Outbound.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::calls {

// A decimal signed 32-bit number: an optional '-' and at least one digit, nothing else.
std::optional<std::int32_t> parseInt32(std::string_view text);

// TYPE, TYPE:CODE or TYPE:CODE:MRI, the shortest form that shows the error whole.
std::string errorText(const ReportedError& error);
// The error such a word writes; the MRI is the rest of the word, colons included. None when the
// type is not a decimal 32-bit number.
std::optional<ReportedError> parseError(std::string_view word);

} // namespace tarn::calls
