// Reading the module's trace texts back, from the same constants that write them
// (tarnlang_trace_line.h, tarnlang_statechart_lines.h).
#pragma once

#include "tarnlang_statechart_lines.h"
#include "tarnlang_trace_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarn::lang {

// The field values of a text written with the format, in the format's order, or nothing if the
// text is not one of that format's. %d takes an optional '-' and at least one digit; %s takes
// everything up to the first place where the rest of the format follows (the whole rest, at the
// format's end).
std::optional<std::vector<std::string>> readFields(std::string_view format, std::string_view text);

template <std::size_t Fields>
std::optional<std::vector<std::string>> readFields(const TraceLine<Fields>& line, std::string_view text) {
    return readFields(line.format, text);
}

// The other way: the text that the format gives with these field values, each %d or %s taking
// the next one as it stands.
std::string fillFields(std::string_view format, const std::vector<std::string>& fields);

// The text that a line writes with these arguments: textOf(errorAdded, 1) is
// "EvErrorAdded [nErrors=1]".
template <std::size_t Fields, class... Args>
std::string textOf(const TraceLine<Fields>& line, const Args&... args) {
    static_assert(sizeof...(Args) == Fields, "a trace line takes one argument for each of its fields");
    [[maybe_unused]] const auto field = [](const auto& value) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>) {
            return std::to_string(value);
        } else {
            return std::string(value);
        }
    };
    return fillFields(line.format, {field(args)...});
}

// A state machine line's text after "<machine name>: ".
struct EventLineFields {
    std::string event;               // the event's short name
    std::vector<std::string> states; // the state paths of the list, in its order
};

// The state paths of a state list ("1: {Outer::Inner} 2: {Other} "); nothing if it is none.
std::optional<std::vector<std::string>> readStateList(std::string_view list);

std::optional<EventLineFields> readEventLine(const EventLineText& line, std::string_view text);

// The state paths of a "Current state [" line.
std::optional<std::vector<std::string>> readCurrentState(std::string_view text);

// The innermost state of a state path: "Container::NoErrorPresent" gives "NoErrorPresent".
std::string_view leafOfPath(std::string_view path);

// The short name of a full type name as the discard line writes it: after the last ':', without a
// leading "struct " or "class " that some platforms' type names carry.
std::string_view shortOfFullName(std::string_view name);

} // namespace tarn::lang
