// Host side of the controller connector: what it holds of the error handler, and the calls it
// and its controller-state service receive.
#pragma once

#include "IConnector.h"

#include <functional>

namespace tarn::dvcprx::dalt_mirel {

// Installs the connector that getConnector returns from now on; null restores the built-in one.
TARN_CONNECTOR_API void setConnector(std::shared_ptr<IConnector> connector);

// A call received by the built-in connector or its controller-state service.
struct ConnectorCall {
    enum class Kind { SetErrorHandler, SetClient, RequestSystemState, RequestEngineReboot };
    Kind kind{};
    SystemState state{}; // RequestSystemState
};

// Called for every such call, before it is acted on, on the caller's thread; empty removes it.
TARN_CONNECTOR_API void setConnectorCallObserver(std::function<void(const ConnectorCall&)> observer);

// The server that the built-in connector holds (null if none), and the client that its
// controller-state service holds (null if none).
TARN_CONNECTOR_API std::shared_ptr<IErrorHandler> heldErrorHandler();
TARN_CONNECTOR_API std::shared_ptr<IControllerStateClient> heldControllerStateClient();

// The calls that a host can make answer with nothing (an empty pointer), as on a device whose
// connector or controller-state service is not up yet.
enum class Lookup { GetConnector, GetControllerState };

// Makes the next such call answer with nothing; the calls after it answer as before, and arming
// one that is armed changes nothing. getConnector fails whichever connector is installed,
// getControllerState only on the built-in one.
TARN_CONNECTOR_API void failNext(Lookup lookup);
// Whether the next such call will answer with nothing.
TARN_CONNECTOR_API bool failsNext(Lookup lookup);

// How the built-in controller-state service answers the next requestSystemState: not at all, or
// from inside the call, as a controller may, by notifying its client (if it holds one) of the
// requested state or of a given one before the call returns.
struct RequestAnswer {
    enum class Kind { None, Echo, Given };
    Kind kind = Kind::None;
    SystemState state{}; // Given
};

// Arms the answer to the next requestSystemState; the calls after it are not answered, and
// arming again replaces the armed answer.
TARN_CONNECTOR_API void answerNextRequest(RequestAnswer answer);
// The answer armed for the next requestSystemState.
TARN_CONNECTOR_API RequestAnswer nextRequestAnswer();
// Called with the state just before the service notifies it from inside a requestSystemState, on
// the caller's thread; empty removes it.
TARN_CONNECTOR_API void setRequestAnswerObserver(std::function<void(SystemState)> observer);

// Drops what the built-in connector and its service hold, disarms every failNext and the answer
// to the next request.
TARN_CONNECTOR_API void resetConnector();

} // namespace tarn::dvcprx::dalt_mirel
