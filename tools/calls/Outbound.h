// One call the module made on an outside component, as a value: its kind and the arguments it
// carried. The recording client and the stand-in observer yield it, the simulator prints it
// (CallText.h), the checker judges it, and the tests' doubles keep it.
//
// A new client notification is a Kind here, its function below, its text in CallText.cpp and
// its member of RecordingClient.
#pragma once

#include "Inbound.h"

#include <cstdint>
#include <ostream>
#include <string>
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

// The calls with what they carry, as the recorders make them.
namespace call {

Outbound confirm(Inbound::Kind step);
Outbound setErrorHandler();
Outbound setClient();
Outbound openErrorSet(ErrorSet set, std::string name);
Outbound subscribe(ErrorSet set, std::string name);
Outbound requestSystemState(std::int32_t state);
Outbound requestEngineReboot();
Outbound prepareForOff();
Outbound setErrorPresent(bool present);
Outbound notifySystemState(std::int32_t state);
Outbound notifyDeviceState(std::int32_t first, std::int32_t second);
Outbound softswitchUnconsumed();
Outbound addError(ErrorSet set, std::int32_t type, std::string code, std::string mri);
// No code removes the type's errors whatever their code.
Outbound removeErrors(ErrorSet set, std::int32_t type);
Outbound removeErrors(ErrorSet set, std::int32_t type, std::string code);
Outbound report(ErrorSet set, int subscriber, std::vector<ReportedError> errors);
Outbound signalSoftswitchToErrorService();

} // namespace call

} // namespace tarn::calls
