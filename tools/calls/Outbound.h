// One call the module made on an outside component, as a value: its kind and the arguments it
// carried. The recording client and the stand-in observer yield it, the simulator prints it
// (CallText.h), the checker judges it, and the tests' doubles keep it.
//
// A new client notification touches, besides the module (IErrorHandlerClient.h, the handler's
// errorhandler.h and .cpp, and errorstate.cpp where the chart makes it), the host example's client
// (examples/host/host.cpp) and the two tables that list the calls (README's chart table,
// errorhandler/README.md's calls from the module): here its Kind and its maker below, its row in
// CallText.cpp's table of words (with its party; an argument of a new shape is one more case
// there), its member of RecordingClient, and, if ErrorPresent's entry or exit makes it, one line
// in tests/support/chart_double/error_present_calls.cpp. ./dev goldens writes the transcripts and
// the demo afresh; errorhandler/README.md's excerpts of the transcripts are checked against them.
#pragma once

#include "Inbound.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarn::calls {

// An error as a set reports it.
struct ReportedError {
    std::int32_t type = 0;
    std::string code;
    std::string mri;
};

struct Outbound {
    enum class Kind {
        Confirm,              // the host's confirmation of a lifecycle step: step
        SetErrorHandler,      // on the connector
        SetClient,            // on the controller-state service
        OpenErrorSet,         // on the error service: set, name
        Subscribe,            // on an error set: set, name
        RequestSystemState,   // on the controller: state
        RequestEngineReboot,  // on the controller
        PrepareForOff,        // on the client
        SetErrorPresent,      // on the client: present
        NotifySystemState,    // on the client: state
        NotifyDeviceState,    // on the client: first, second
        SoftswitchUnconsumed, // on the client
        AddError,             // on an error set: set, type, code, mri
        RemoveErrors,         // on an error set: set, type, code or anyCode
        Report,               // an error set reports its content: set, subscriber, errors
        // The statechart's call on its owner for a press during an error; outside the module it
        // is the error sets' removals that the owner makes of it.
        SignalSoftswitchToErrorService,
        Unread, // a line that reads as a call but is none of the above: text
    };
    Kind kind = Kind::Report;
    Inbound::Kind step = Inbound::Kind::Other;
    std::int32_t state = 0;
    bool present = false;
    std::int32_t first = 0;
    std::int32_t second = 0;
    ErrorSet set = ErrorSet::Primary;
    std::int32_t type = 0;
    std::string code;
    bool anyCode = false;
    std::string mri;
    std::string name;                  // OpenErrorSet, Subscribe: the client name given
    int subscriber = 0;                // Report: the subscriber's number while the set has several
    std::vector<ReportedError> errors; // Report: the errors the set holds, in its order
    std::string text;                  // Unread: the line as it was written

    bool is(Kind other) const { return kind == other; }
    // A call that carries a system state, with this one.
    bool is(Kind other, std::int32_t argument) const { return kind == other && state == argument; }
    // setErrorPresent with this flag.
    bool is(Kind other, bool argument) const { return kind == other && present == argument; }
    // A report: whether the set holds an error of this type.
    bool holdsType(std::int32_t errorType) const;
};

bool operator==(const Outbound& a, const Outbound& b);
inline bool operator!=(const Outbound& a, const Outbound& b) {
    return !(a == b);
}

// The call as the simulator prints it, without the leading "< " or "= ".
std::ostream& operator<<(std::ostream& out, const Outbound& call);

// The calls with what they carry, as the recorders make them: call::setErrorPresent(true).
namespace call {

namespace fields {

inline Outbound of(Outbound::Kind kind) {
    Outbound call;
    call.kind = kind;
    return call;
}

inline Outbound withState(Outbound::Kind kind, std::int32_t state) {
    Outbound call = of(kind);
    call.state = state;
    return call;
}

inline Outbound withNumbers(Outbound::Kind kind, std::int32_t first, std::int32_t second) {
    Outbound call = of(kind);
    call.first = first;
    call.second = second;
    return call;
}

inline Outbound named(Outbound::Kind kind, ErrorSet set, std::string name) {
    Outbound call = of(kind);
    call.set = set;
    call.name = std::move(name);
    return call;
}

inline Outbound onSet(Outbound::Kind kind, ErrorSet set, std::int32_t type, std::string code) {
    Outbound call = of(kind);
    call.set = set;
    call.type = type;
    call.code = std::move(code);
    return call;
}

} // namespace fields

inline Outbound confirm(Inbound::Kind step) {
    Outbound call = fields::of(Outbound::Kind::Confirm);
    call.step = step;
    return call;
}
inline Outbound setErrorHandler() {
    return fields::of(Outbound::Kind::SetErrorHandler);
}
inline Outbound setClient() {
    return fields::of(Outbound::Kind::SetClient);
}
inline Outbound openErrorSet(ErrorSet set, std::string name) {
    return fields::named(Outbound::Kind::OpenErrorSet, set, std::move(name));
}
inline Outbound subscribe(ErrorSet set, std::string name) {
    return fields::named(Outbound::Kind::Subscribe, set, std::move(name));
}
inline Outbound requestSystemState(std::int32_t state) {
    return fields::withState(Outbound::Kind::RequestSystemState, state);
}
inline Outbound requestEngineReboot() {
    return fields::of(Outbound::Kind::RequestEngineReboot);
}
inline Outbound prepareForOff() {
    return fields::of(Outbound::Kind::PrepareForOff);
}
inline Outbound setErrorPresent(bool present) {
    Outbound call = fields::of(Outbound::Kind::SetErrorPresent);
    call.present = present;
    return call;
}
inline Outbound notifySystemState(std::int32_t state) {
    return fields::withState(Outbound::Kind::NotifySystemState, state);
}
inline Outbound notifyDeviceState(std::int32_t first, std::int32_t second) {
    return fields::withNumbers(Outbound::Kind::NotifyDeviceState, first, second);
}
inline Outbound softswitchUnconsumed() {
    return fields::of(Outbound::Kind::SoftswitchUnconsumed);
}
inline Outbound addError(ErrorSet set, std::int32_t type, std::string code, std::string mri) {
    Outbound call = fields::onSet(Outbound::Kind::AddError, set, type, std::move(code));
    call.mri = std::move(mri);
    return call;
}
// No code removes the type's errors whatever their code.
inline Outbound removeErrors(ErrorSet set, std::int32_t type) {
    Outbound call = fields::onSet(Outbound::Kind::RemoveErrors, set, type, {});
    call.anyCode = true;
    return call;
}
inline Outbound removeErrors(ErrorSet set, std::int32_t type, std::string code) {
    return fields::onSet(Outbound::Kind::RemoveErrors, set, type, std::move(code));
}
inline Outbound report(ErrorSet set, int subscriber, std::vector<ReportedError> errors) {
    Outbound call = fields::of(Outbound::Kind::Report);
    call.set = set;
    call.subscriber = subscriber;
    call.errors = std::move(errors);
    return call;
}
inline Outbound signalSoftswitchToErrorService() {
    return fields::of(Outbound::Kind::SignalSoftswitchToErrorService);
}

} // namespace call

} // namespace tarn::calls
