/*
 * Reads the text of trace messages back into its parts and refuses text that does not match.
 * readFields walks a printf-like format and the text side by side: literalFrom hands out the fixed
 * text between two conversions and moves the position in the format, while the text is eaten from
 * the front as it matches. fillFields makes the same walk to build a text. State lists have a
 * reader of their own, readStateList, which readEventLine and readCurrentState call once they have
 * cut off the frame around the list. A mismatch gives nullopt, not the parts read so far.
 */
#include "tarnlang_trace_reading.h"

#include <cstring>

namespace tarn::lang {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The literal text of the format from `at` up to its next conversion, with "%%" read as '%'.
std::string literalFrom(std::string_view format, std::size_t& at) {
    std::string literal;
    while (at < format.size()) {
        if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == '%') {
            literal += '%';
            at += 2;
        } else if (format[at] == '%') {
            // The position stays on the '%', so the caller finds the conversion's letter one
            // further on and steps over both.
            break;
        } else {
            literal += format[at++];
        }
    }
    return literal;
}

// The length of a %d value at the start of text, or 0 if there is none.
std::size_t numberLength(std::string_view text) {
    // A sign counts only with digits behind it: "-12]" gives 3, while "-" gives 0 because the
    // length never gets past the sign.
    std::size_t length = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t sign = length;
    while (length < text.size() && isDigit(text[length])) {
        ++length;
    }
    return length > sign ? length : 0;
}

} // namespace

// With the format "%s [n=%d]" and the text "Ev [n=12]", the first field ends at 2, where " [n=" is
// found, the second is the digits "12", and "]" must then use up the text.
std::optional<std::vector<std::string>> readFields(std::string_view format, std::string_view text) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    std::string literal = literalFrom(format, at);
    if (!startsWith(text, literal)) {
        return std::nullopt;
    }
    text.remove_prefix(literal.size());
    while (at < format.size()) {
        const char conversion = format[at + 1];
        at += 2;
        literal = literalFrom(format, at);
        std::size_t length = 0;
        if (conversion == 'd') {
            length = numberLength(text);
            if (length == 0) {
                return std::nullopt;
            }
        } else {
            // A last string field runs up to the literal at the very end of the text, so it may
            // contain that literal itself; an earlier one stops at the first match of the literal
            // behind it.
            const bool last = at >= format.size();
            length = last ? text.size() - literal.size() : text.find(literal);
            // If the text is shorter than the literal, the unsigned subtraction above has wrapped,
            // so the length must be rejected before it is used.
            if (length == std::string_view::npos || (last && text.size() < literal.size())) {
                return std::nullopt;
            }
        }
        fields.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
        if (!startsWith(text, literal)) {
            return std::nullopt;
        }
        text.remove_prefix(literal.size());
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return fields;
}

// Surplus fields are dropped; with too few, the text ends before the first conversion left
// unfilled.
std::string fillFields(std::string_view format, const std::vector<std::string>& fields) {
    std::string text;
    std::size_t at = 0;
    text += literalFrom(format, at);
    for (const std::string& field : fields) {
        if (at >= format.size()) {
            break;
        }
        at += 2;
        text += field;
        text += literalFrom(format, at);
    }
    return text;
}

std::optional<std::vector<std::string>> readStateList(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        std::size_t digits = 0;
        while (digits < list.size() && isDigit(list[digits])) {
            ++digits;
        }
        list.remove_prefix(digits);
        const std::size_t close = list.find(stateListClosing);
        // An entry must start with a number, which is dropped from the result. An empty list never
        // gets here and gives no paths, which is not a failure.
        if (digits == 0 || !startsWith(list, stateListOpening) || close == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t opening = std::strlen(stateListOpening);
        paths.emplace_back(list.substr(opening, close - opening));
        list.remove_prefix(close + std::strlen(stateListClosing));
    }
    return paths;
}

std::optional<EventLineFields> readEventLine(const EventLineText& line, std::string_view text) {
    if (!startsWith(text, line.opening) || text.empty() || text.back() != ']') {
        return std::nullopt;
    }
    text.remove_prefix(std::strlen(line.opening));
    const std::size_t middle = text.find(line.middle);
    if (middle == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view list = text.substr(middle + std::strlen(line.middle));
    auto states = readStateList(list.substr(0, list.size() - 1));
    if (!states) {
        return std::nullopt;
    }
    return EventLineFields{std::string(text.substr(0, middle)), std::move(*states)};
}

std::optional<std::vector<std::string>> readCurrentState(std::string_view text) {
    if (!startsWith(text, currentStateOpening) || text.back() != ']') {
        return std::nullopt;
    }
    text.remove_prefix(std::strlen(currentStateOpening));
    return readStateList(text.substr(0, text.size() - 1));
}

std::string_view leafOfPath(std::string_view path) {
    const std::size_t separator = path.rfind(statePathSeparator);
    return separator == std::string_view::npos ? path
                                               : path.substr(separator + std::strlen(statePathSeparator));
}

std::string_view shortOfFullName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        name.remove_prefix(colon + 1);
    }
    // Matters for names without a colon, such as "struct EvA"; in "class a::EvA" the cut at the
    // last colon has already taken the keyword away.
    for (const std::string_view keyword : {"struct ", "class "}) {
        if (startsWith(name, keyword)) {
            name.remove_prefix(keyword.size());
        }
    }
    return name;
}

} // namespace tarn::lang
