// The qualified name of the enclosing function, for the source location of trace lines,
// fatal records and assertion reports.
//
// TARN_LANG_FUNCTION_NAME(variable) declares a static constant whose member `text` holds the
// compiler's pretty function name without return type, storage class, parameter list and
// qualifiers: "int ns::C::f(int) const" becomes "ns::C::f". A lambda keeps the enclosing member's
// name followed by its own part ("ns::C::f::<lambda(int)>"), and a template keeps the compiler's
// list of template arguments (" [with T = int]"), so that the name still tells the instances
// apart. The name is worked out at compile time, once per statement.
#pragma once

#include <cstddef>

namespace tarn::lang::function_name_detail {

template <std::size_t N> struct FunctionName { char text[N]{}; };

constexpr bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr bool opens(char c) {
    return c == '(' || c == '<' || c == '[' || c == '{';
}
constexpr bool closes(char c) {
    return c == ')' || c == '>' || c == ']' || c == '}';
}

// The character at `at`, or '\0' past the end.
template <std::size_t N> constexpr char charAt(const char (&text)[N], std::size_t at) {
    return at < N ? text[at] : '\0';
}

template <std::size_t N>
constexpr bool startsWith(const char (&text)[N], std::size_t at, const char* prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (at + i >= N - 1 || text[at + i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

// "operator" as a name of its own, not as part of an identifier such as "operator_count".
template <std::size_t N> constexpr bool isOperatorKeyword(const char (&text)[N], std::size_t at) {
    return startsWith(text, at, "operator") && (at == 0 || !isIdentifierChar(charAt(text, at - 1))) &&
           !isIdentifierChar(charAt(text, at + 8));
}

// Index just past the bracket group that opens at `at`.
template <std::size_t N> constexpr std::size_t skipGroup(const char (&text)[N], std::size_t at) {
    int depth = 0;
    std::size_t i = at;
    do {
        if (opens(text[i])) {
            ++depth;
        } else if (closes(text[i])) {
            --depth;
        }
        ++i;
    } while (i < N - 1 && depth > 0);
    return i;
}

template <std::size_t N> constexpr FunctionName<N> qualifiedName(const char (&pretty)[N]) {
    constexpr std::size_t length = N - 1;
    FunctionName<N> name{};
    std::size_t out = 0;
    std::size_t i = 0;
    int depth = 0;
    bool parametersNext = false;
    while (i < length) {
        const char c = pretty[i];
        if (depth == 0 && c == ' ' && startsWith(pretty, i, " [")) {
            // The template arguments: kept whole, to the end.
            while (i < length) {
                name.text[out++] = pretty[i++];
            }
            break;
        }
        if (depth == 0 && c == ' ') {
            // Whatever came before a blank outside brackets was return type or storage class.
            out = 0;
            ++i;
            continue;
        }
        if (depth == 0 && isOperatorKeyword(pretty, i)) {
            // The operator's symbol or type runs up to its parameter list; "()" is a symbol itself.
            for (const char* keyword = "operator"; *keyword != '\0'; ++keyword) {
                name.text[out++] = *keyword;
            }
            i += 8;
            if (startsWith(pretty, i, "()")) {
                name.text[out++] = pretty[i++];
                name.text[out++] = pretty[i++];
            }
            while (i < length && pretty[i] != '(') {
                name.text[out++] = pretty[i++];
            }
            parametersNext = true;
            continue;
        }
        const bool followsName =
            out > 0 && (isIdentifierChar(name.text[out - 1]) || name.text[out - 1] == '>');
        if (depth == 0 && c == '(' && (parametersNext || followsName)) {
            // Parameter list and qualifiers (" const", " &&") up to a nested part or the end.
            i = skipGroup(pretty, i);
            while (i < length && !startsWith(pretty, i, "::") && !startsWith(pretty, i, " [")) {
                i = opens(pretty[i]) ? skipGroup(pretty, i) : i + 1;
            }
            parametersNext = false;
            continue;
        }
        if (opens(c)) {
            ++depth;
        } else if (closes(c) && depth > 0) {
            --depth;
        }
        name.text[out++] = c;
        ++i;
    }
    name.text[out] = '\0';
    return name;
}

} // namespace tarn::lang::function_name_detail

#define TARN_LANG_FUNCTION_NAME(variable)                                                                    \
    static constexpr auto variable = ::tarn::lang::function_name_detail::qualifiedName(__PRETTY_FUNCTION__)
