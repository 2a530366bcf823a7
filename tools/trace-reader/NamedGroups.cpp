/*
 * Copies a regular expression from left to right, turning named groups into plain ones and
 * counting every capturing group, named or not, so that the numbers agree with those of
 * std::regex. Escapes and character classes are copied unchanged, since a '(' inside them opens no
 * group.
 */
#include "NamedGroups.h"

#include <algorithm>
#include <cctype>

namespace tarn::tracelog {

std::optional<NumberedExpression> numberGroups(const std::string& expression) {
    NumberedExpression result;
    int group = 0;
    bool inClass = false;
    for (std::size_t position = 0; position < expression.size(); ++position) {
        const char c = expression[position];
        if (c == '\\') {
            result.expression += expression.substr(position, 2);
            ++position;
            continue;
        }
        if (inClass) {
            inClass = c != ']';
            result.expression += c;
            continue;
        }
        if (c == '[') {
            inClass = true;
            result.expression += c;
            continue;
        }
        if (c != '(') {
            result.expression += c;
            continue;
        }
        const std::string_view rest = std::string_view(expression).substr(position);
        // The length of the group's opening: 3 for "(?<", 4 for "(?P<", 0 if it has no name. The
        // lookbehinds "(?<=" and "(?<!" begin alike and are excluded.
        const std::size_t prefix =
            rest.rfind("(?<", 0) == 0 && rest.rfind("(?<=", 0) != 0 && rest.rfind("(?<!", 0) != 0
                ? 3
                : (rest.rfind("(?P<", 0) == 0 ? 4 : 0);
        if (prefix > 0) {
            const std::size_t close = expression.find('>', position + prefix);
            if (close == std::string::npos) {
                return std::nullopt;
            }
            const std::string name = expression.substr(position + prefix, close - position - prefix);
            const bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char letter) {
                return std::isalnum(static_cast<unsigned char>(letter)) != 0 || letter == '_';
            });
            // In "(a)(?<x>b)" the plain group takes 1, so x is mapped to 2.
            if (!word || !result.groups.emplace(name, ++group).second) {
                return std::nullopt;
            }
            result.expression += '(';
            position = close;
            continue;
        }
        // Groups such as "(?:" and "(?=" capture nothing and take no number.
        if (rest.rfind("(?", 0) != 0) {
            ++group;
        }
        result.expression += c;
    }
    return result;
}

} // namespace tarn::tracelog
