// formatMessage: the one-argument formatter of the assertion texts.
//
// The format is checked before it is handed to snprintf: it must hold exactly one conversion,
// and that one a plain "%s" (flags, width and precision allowed), since the argument is a C
// string. Anything else would make snprintf read arguments that are not there.
#include "tarnlang_trace.h"

#include <cstdio>
#include <cstring>

namespace tarn::lang {
namespace {

constexpr std::size_t bufferSize = 8192;

const std::string& fallbackText() {
    static const std::string fallback =
        "<malformed format string, incorrect number of arguments or msg doesn't fit in buffer>";
    return fallback;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Index past the conversion directive that starts at format[at] == '%', or 0 if it is not
// one that takes a single C string. "%%" is reported as taking no argument through `literal`.
std::size_t stringConversionEnd(const char* format, std::size_t at, bool& literal) {
    std::size_t i = at + 1;
    literal = format[i] == '%';
    if (literal) {
        return i + 1;
    }
    while (format[i] != '\0' && std::strchr("-+ #0", format[i]) != nullptr) {
        ++i;
    }
    while (isDigit(format[i])) {
        ++i;
    }
    if (format[i] == '.') {
        ++i;
        while (isDigit(format[i])) {
            ++i;
        }
    }
    return format[i] == 's' ? i + 1 : 0;
}

bool takesOneString(const char* format) {
    int conversions = 0;
    for (std::size_t i = 0; format[i] != '\0';) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        bool literal = false;
        const std::size_t end = stringConversionEnd(format, i, literal);
        if (end == 0) {
            return false;
        }
        conversions += literal ? 0 : 1;
        i = end;
    }
    return conversions == 1;
}

} // namespace

std::string formatMessage(const std::string& format, const char* arg) {
    const std::string& fallback = fallbackText();
    if (arg == nullptr || !takesOneString(format.c_str())) {
        return fallback;
    }
    char buffer[bufferSize];
    const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), arg);
    if (static_cast<unsigned int>(length) >= bufferSize) {
        return fallback;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace tarn::lang
