// Named groups for std::regex, which numbers its groups only: the names are taken out of the
// expression and each is mapped to its group's number.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarn::tracelog {

struct NumberedExpression {
    std::string expression;            // with every (?<name> and (?P<name> made a plain (
    std::map<std::string, int> groups; // name to group number, from 1
};

// Empty when a name is not a word closed by '>', or is given twice.
std::optional<NumberedExpression> numberGroups(const std::string& expression);

} // namespace tarn::tracelog
