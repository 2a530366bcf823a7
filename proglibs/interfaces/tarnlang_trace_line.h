// A trace line of the module as data: its level, its printf format and the names of its fields,
// written once and read both ways. The code that writes the line passes the constant to
// TARN_TRACE_LINE; the tools that read the module's output match the same format
// (tarnlang_trace_reading.h).
//
//   inline constexpr tarn::lang::TraceLine<1> errorAdded{2, "EvErrorAdded [nErrors=%d]", {"nErrors"}};
//   TARN_TRACE_LINE(errorAdded, nErrors);
//
// A format takes %d (an int) and %s (a C string) only, one for each field; a line whose format
// and fields do not agree does not compile, nor does a statement with the wrong number of
// arguments. As with TARN_TRACE, nothing of the statement is evaluated at a disabled level.
#pragma once

#include "tarnlang_trace.h"

#include <array>
#include <cstddef>

namespace tarn::lang {

// The number of %d and %s conversions of a format; a '%' that starts anything else makes the
// format unusable for a trace line, and the constant that holds it fails to compile.
constexpr std::size_t conversionsOf(const char* format) {
    std::size_t count = 0;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            continue;
        }
        ++at;
        if (*at == 'd' || *at == 's') {
            ++count;
        } else if (*at != '%') {
            throw "a trace line's format takes %d, %s and %% only";
        }
    }
    return count;
}

template <std::size_t Fields> struct TraceLine {
    constexpr TraceLine(int lineLevel, const char* lineFormat, std::array<const char*, Fields> fieldNames)
        : level(lineLevel), format(lineFormat), fields(fieldNames) {
        if (conversionsOf(format) != Fields) {
            throw "a trace line's format has one conversion for each field";
        }
    }

    int level;
    const char* format;
    std::array<const char*, Fields> fields;
};

namespace trace_detail {

template <std::size_t Fields, class... Args>
rask_value message(const TraceLine<Fields>& line, const Args&... args) {
    static_assert(sizeof...(Args) == Fields, "a trace line takes one argument for each of its fields");
    return message(line.format, args...);
}

} // namespace trace_detail
} // namespace tarn::lang

// The first argument alone, so that the line's level is asked before any other is evaluated.
#define TARN_TRACE_LINE_FIRST(first, ...) first
#define TARN_TRACE_LINE(...) TARN_TRACE((TARN_TRACE_LINE_FIRST(__VA_ARGS__, unused)).level, __VA_ARGS__)
