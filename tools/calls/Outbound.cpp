/*
 * Builds Outbound values, compares them and prints them through lineOf. Each function in namespace
 * call starts from a default Outbound made by of, directly or by way of withState, named or onSet,
 * and sets only the fields its kind carries. The rest keep their defaults, which lets a recorded
 * call and one read from a line compare equal.
 */
#include "Outbound.h"

#include "CallText.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tarn::calls {

namespace {

Outbound of(Outbound::Kind kind) {
    Outbound call;
    call.kind = kind;
    return call;
}

Outbound withState(Outbound::Kind kind, std::int32_t state) {
    Outbound call = of(kind);
    call.state = state;
    return call;
}

Outbound named(Outbound::Kind kind, ErrorSet set, std::string name) {
    Outbound call = of(kind);
    call.set = set;
    call.name = std::move(name);
    return call;
}

Outbound onSet(Outbound::Kind kind, ErrorSet set, std::int32_t type) {
    Outbound call = of(kind);
    call.set = set;
    call.type = type;
    return call;
}

// Gives a tuple of references, valid only as long as the error itself; the strings are not copied.
auto fieldsOf(const ReportedError& error) {
    return std::tie(error.type, error.code, error.mri);
}

} // namespace

// Looks at the errors alone, not at the kind; a call without errors gives false.
bool Outbound::holdsType(std::int32_t errorType) const {
    return std::any_of(errors.begin(), errors.end(),
                       [errorType](const ReportedError& error) { return error.type == errorType; });
}

bool operator==(const Outbound& a, const Outbound& b) {
    // A new field of Outbound has to join this tuple, or two calls that differ only in it compare
    // equal. The errors are compared apart, since ReportedError has no operator== here. The
    // four-iterator std::equal gives false for lists of different length, and the order of the
    // errors counts.
    const auto fields = [](const Outbound& call) {
        return std::tie(call.kind, call.step, call.state, call.present, call.first, call.second, call.set,
                        call.type, call.code, call.anyCode, call.mri, call.name, call.subscriber, call.text);
    };
    return fields(a) == fields(b) &&
           std::equal(
               a.errors.begin(), a.errors.end(), b.errors.begin(), b.errors.end(),
               [](const ReportedError& x, const ReportedError& y) { return fieldsOf(x) == fieldsOf(y); });
}

std::ostream& operator<<(std::ostream& out, const Outbound& call) {
    return out << lineOf(call).substr(2);
}

namespace call {

using Kind = Outbound::Kind;

// Only the five lifecycle steps have a name in CallText.cpp; another step prints as "confirm?".
Outbound confirm(Inbound::Kind step) {
    Outbound call = of(Kind::Confirm);
    call.step = step;
    return call;
}

Outbound setErrorHandler() {
    return of(Kind::SetErrorHandler);
}

Outbound setClient() {
    return of(Kind::SetClient);
}

Outbound openErrorSet(ErrorSet set, std::string name) {
    return named(Kind::OpenErrorSet, set, std::move(name));
}

Outbound subscribe(ErrorSet set, std::string name) {
    return named(Kind::Subscribe, set, std::move(name));
}

Outbound requestSystemState(std::int32_t state) {
    return withState(Kind::RequestSystemState, state);
}

Outbound requestEngineReboot() {
    return of(Kind::RequestEngineReboot);
}

Outbound prepareForOff() {
    return of(Kind::PrepareForOff);
}

Outbound setErrorPresent(bool present) {
    Outbound call = of(Kind::SetErrorPresent);
    call.present = present;
    return call;
}

Outbound notifySystemState(std::int32_t state) {
    return withState(Kind::NotifySystemState, state);
}

Outbound notifyDeviceState(std::int32_t first, std::int32_t second) {
    Outbound call = of(Kind::NotifyDeviceState);
    call.first = first;
    call.second = second;
    return call;
}

Outbound softswitchUnconsumed() {
    return of(Kind::SoftswitchUnconsumed);
}

Outbound addError(ErrorSet set, std::int32_t type, std::string code, std::string mri) {
    Outbound call = onSet(Kind::AddError, set, type);
    call.code = std::move(code);
    call.mri = std::move(mri);
    return call;
}

// anyCode sets this apart from a removal with an empty code: this one prints "code=-", the other
// "code=", and the two are not equal.
Outbound removeErrors(ErrorSet set, std::int32_t type) {
    Outbound call = onSet(Kind::RemoveErrors, set, type);
    call.anyCode = true;
    return call;
}

Outbound removeErrors(ErrorSet set, std::int32_t type, std::string code) {
    Outbound call = onSet(Kind::RemoveErrors, set, type);
    call.code = std::move(code);
    return call;
}

// A subscriber of 0 leaves the number out of the printed line; one above 0 stands in brackets
// after the set.
Outbound report(ErrorSet set, int subscriber, std::vector<ReportedError> errors) {
    Outbound call = of(Kind::Report);
    call.set = set;
    call.subscriber = subscriber;
    call.errors = std::move(errors);
    return call;
}

Outbound signalSoftswitchToErrorService() {
    return of(Kind::SignalSoftswitchToErrorService);
}

} // namespace call

} // namespace tarn::calls
