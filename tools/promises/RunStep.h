// One step of a run as the promise checker reads it: the inbound call that a host, the client,
// the controller or the error service made, and every call the module made in answer, in order,
// up to the point where no task was queued any more.
//
// The simulator builds these from its recorded output and the explorer from what the platform
// stand-ins and its recording client saw; the checker needs nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::promises {

enum class ErrorSet { Primary, Secondary };

struct Inbound {
    enum class Kind {
        Init,
        Register,
        Connect,
        Stop,
        Disconnect,
        Client,     // the client registers itself
        ClientNone, // an empty client reference
        Softswitch,
        Prepared,
        Request,          // the client's requestSystemState: state
        Raise,            // the client's raiseControllerError: code
        Clear,            // the client's clearControllerError: code
        ControllerRaise,  // the controller-state service's raiseControllerError: code
        ControllerDevice, // notifyDeviceState: first, second
        ControllerState,  // notifySystemState: state
        Other,            // changes of the error sets, trace levels and the like
    };
    Kind kind = Kind::Other;
    std::int32_t state = 0;
    std::int32_t code = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

struct Outbound {
    enum class Kind {
        Confirm,              // the host's confirmation of a lifecycle step: step
        ControllerCall,       // setClient or setErrorHandler on the connector side
        OpenErrorSet,         // on the error service: set
        Subscribe,            // on an error set: set
        RequestSystemState,   // on the controller: state
        RequestEngineReboot,  // on the controller
        PrepareForOff,        // on the client
        SetErrorPresent,      // on the client: present
        NotifySystemState,    // on the client: state
        NotifyDeviceState,    // on the client: first, second
        SoftswitchUnconsumed, // on the client
        AddError,             // on an error set: set, type, code, mri
        RemoveErrors,         // on an error set: set, type, code or anyCode
        Report,               // an error set reports its content: set, types
        Unread,               // a line that reads as a call but is none of the above: text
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
    std::vector<std::int32_t> types; // Report: the type of each error the set holds
    std::string text;                // Unread: the line as it was written
};

struct RunStep {
    std::string command; // as a scenario writes it
    int line = 0;        // its line in the scenario, where there is one
    Inbound inbound;
    std::vector<Outbound> outbound;
};

} // namespace tarn::promises
