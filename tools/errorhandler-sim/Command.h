// One scenario command, parsed and checked, ready to be carried out on the simulated system.
#pragma once

#include <tarn/iface/welt/Error.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::sim {

enum class CommandKind {
    Init,
    Register,
    Connect,
    Stop,
    Disconnect,
    Client,     // the simulated client registers itself
    ClientNone, // setClient with an empty reference
    Softswitch,
    Prepared,
    Request,          // first: the system state
    Raise,            // first: the code
    Clear,            // first: the code
    ControllerRaise,  // first: the code
    ControllerDevice, // first, second: the two device-state values
    ControllerState,  // first: the system state
    Errors,           // set, errors
    Report,           // set
    Service,          // set, first: the value
    Trace,            // levels
    Unload,
    Help,
};

// The error service's two sets, by the names scenarios use.
enum class ErrorSet { Primary, Secondary };

const char* errorSetName(ErrorSet set); // "primary", "secondary"

struct Command {
    CommandKind kind = CommandKind::Help;
    std::string text; // as read, words separated by one blank
    std::int32_t first = 0;
    std::int32_t second = 0;
    ErrorSet set = ErrorSet::Primary;
    std::vector<iface::welt::Error> errors;
    std::string levels;
};

} // namespace tarn::sim
