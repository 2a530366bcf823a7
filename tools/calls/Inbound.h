// One call into the module, as the tools name it: a lifecycle step of the host, a call of the
// client or of the controller-state service, with the values it carried, or a platform service
// that will answer its next call with nothing. The simulator's command table gives each command
// its kind; the checker reads a step by it.
#pragma once

#include <cstdint>

namespace tarn::calls {

enum class ErrorSet { Primary, Secondary };

// The platform's calls that may answer with nothing, in the order a connect makes them.
enum class Service { Welt, PrimarySet, SecondarySet, Connector, ControllerState };
inline constexpr int serviceCount = 5;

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
        PlatformFault,    // the platform's next call of service answers with nothing
        Other,            // changes of the error sets, trace levels and the like
    };
    Kind kind = Kind::Other;
    std::int32_t state = 0;
    std::int32_t code = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
    Service service = Service::Welt;
};

} // namespace tarn::calls
