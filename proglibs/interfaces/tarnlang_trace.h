// Trace lines, fatal records and assertion checks of the module, written through fen.rask.
//
//   TARN_TRACE(level, format, args...)   one trace line, if the trace library enables the level.
//                                        Nothing of the line (not even its arguments) is evaluated
//                                        at a disabled level. std::string arguments (and other
//                                        texts with c_str()) go in as C strings.
//   TARN_FATAL(text)                     one fatal record, whatever levels are enabled; returns to
//                                        the caller, who decides what happens next.
//   TARN_ASSERT(condition, format[, arg]) reports a false condition to the assertion service with
//                                        the message format + ": [" + the condition's text + "]",
//                                        the one argument filled in by formatMessage. Does not
//                                        return on failure.
//
// Every record carries the source file, the line, the enclosing function's qualified name (see
// tarnlang_function_name.h) and the component tag "DALT_MIREL2".
#pragma once

#include "tarnlang_function_name.h"

#include <fen_rask.h>
#include <tarn/lang/Assertion.h>

#include <string>
#include <type_traits>
#include <utility>

namespace tarn::lang {

inline constexpr char traceComponent[] = "DALT_MIREL2";

// The two numbers that every fatal record of the module carries.
inline constexpr int fatalGroup = 1;
inline constexpr int fatalNumber = 11504;

// Formats the one argument into a fixed buffer of 8192 bytes, printf-style. A format that does
// not take exactly the one C string, or a result longer than 8191 characters, gives a fixed
// fallback text instead: the result is never cut short.
std::string formatMessage(const std::string& format, const char* arg);

namespace trace_detail {

template <class T, class = void> struct HasCString : std::false_type {};
template <class T>
struct HasCString<T, std::void_t<decltype(std::declval<const T&>().c_str())>> : std::true_type {};

// A text (std::string, or anything else with c_str()) goes in as its C string.
template <class T> decltype(auto) cString(const T& value) {
    if constexpr (HasCString<T>::value) {
        return value.c_str();
    } else {
        static_assert(std::is_scalar_v<T> || std::is_array_v<T>,
                      "trace arguments are numbers, pointers, C strings or texts with c_str()");
        return value;
    }
}

template <class Format, class... Args> rask_value message(const Format& format, const Args&... args) {
    return ::rask_trc_msg(cString(format), cString(args)...);
}

template <class Format, class... Args>
[[noreturn]] void assertionFailed(const char* file, const char* function, int line, const char* condition,
                                  const Format& format, const Args&... args) {
    static_assert(sizeof...(Args) <= 1, "an assertion message takes at most one argument");
    std::string text = std::string(cString(format)) + ": [" + condition + "]";
    if constexpr (sizeof...(Args) == 1) {
        text = formatMessage(text, cString(args)...);
    }
    Assertion::fatal(traceComponent, file, function, line, text.c_str());
}

} // namespace trace_detail
} // namespace tarn::lang

#define TARN_TRACE(level, ...)                                                                               \
    do {                                                                                                     \
        if (::trace_enabled(level) != 0) {                                                                   \
            TARN_LANG_FUNCTION_NAME(tarnTraceFunction);                                                      \
            ::rask_trc_log(__FILE__, __LINE__, tarnTraceFunction.text, ::tarn::lang::traceComponent,         \
                           ::tarn::lang::trace_detail::message(__VA_ARGS__));                                \
        }                                                                                                    \
    } while (false)

#define TARN_FATAL(fatalText)                                                                                \
    do {                                                                                                     \
        TARN_LANG_FUNCTION_NAME(tarnFatalFunction);                                                          \
        ::rask_sds_log(__FILE__, __LINE__, tarnFatalFunction.text, ::tarn::lang::traceComponent,             \
                       ::rask_sds_fatal(::tarn::lang::fatalGroup, ::tarn::lang::fatalNumber,                 \
                                        ::tarn::lang::trace_detail::cString(fatalText)));                    \
    } while (false)

#define TARN_ASSERT(condition, ...)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            TARN_LANG_FUNCTION_NAME(tarnAssertFunction);                                                     \
            ::tarn::lang::trace_detail::assertionFailed(__FILE__, tarnAssertFunction.text, __LINE__,         \
                                                        #condition, __VA_ARGS__);                            \
        }                                                                                                    \
    } while (false)
