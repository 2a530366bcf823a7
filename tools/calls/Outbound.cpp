/*
 * Compares calls by value and prints them through the same table of words that writes transcript
 * lines.
 */
#include "Outbound.h"

#include "CallText.h"

#include <algorithm>
#include <tuple>

namespace tarn::calls {

namespace {

auto fieldsOf(const ReportedError& error) {
    return std::tie(error.type, error.code, error.mri);
}

} // namespace

bool Outbound::holdsType(std::int32_t errorType) const {
    return std::any_of(errors.begin(), errors.end(),
                       [errorType](const ReportedError& error) { return error.type == errorType; });
}

// Fields a call's kind does not use count too, so they must keep their defaults; a field added to
// Outbound has to join this tuple. Errors compare in order, and lists of different length differ.
bool operator==(const Outbound& a, const Outbound& b) {
    const auto fields = [](const Outbound& call) {
        return std::tie(call.kind, call.step, call.state, call.present, call.first, call.second, call.set,
                        call.type, call.code, call.anyCode, call.mri, call.name, call.subscriber, call.text);
    };
    return fields(a) == fields(b) &&
           std::equal(
               a.errors.begin(), a.errors.end(), b.errors.begin(), b.errors.end(),
               [](const ReportedError& x, const ReportedError& y) { return fieldsOf(x) == fieldsOf(y); });
}

// Drops the two-character lead; substr would throw on a line shorter than that.
std::ostream& operator<<(std::ostream& out, const Outbound& call) {
    return out << lineOf(call).substr(2);
}

} // namespace tarn::calls
