// The controller connector: where the error handler offers its server to its client, and how
// it reaches the controller-state service. The error handler's interfaces are the module's own
// headers: the connector passes them on by reference only, so it names them and no more, and
// the platform's headers compile without the module's.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/Export.h>

#include <memory>
#include <string>

#if defined(TARN_BUILDING_CONNECTOR)
#define TARN_CONNECTOR_API TARN_EXPORT
#else
#define TARN_CONNECTOR_API TARN_IMPORT
#endif

namespace tarn::dvcprx::dalt_mirel {

class IControllerStateClient;
class IErrorHandler;

class IControllerState {
public:
    virtual ~IControllerState() = default;
    virtual std::string serviceName() const = 0;
    // The service keeps the client and reports controller state to it.
    virtual void setClient(std::shared_ptr<IControllerStateClient> client) = 0;
    virtual void requestSystemState(SystemState state) = 0;
    virtual void requestEngineReboot() = 0;
};

class IConnector {
public:
    virtual ~IConnector() = default;
    virtual std::string connectorName() const = 0;
    // The connector keeps the server and delivers the client's calls to it.
    virtual void setErrorHandler(std::shared_ptr<IErrorHandler> server) = 0;
    virtual std::shared_ptr<IErrorHandler> getErrorHandler() const = 0;
    virtual std::shared_ptr<IControllerState> getControllerState() = 0;

    // The same connector every time (or the one a host installed, ConnectorHost.h).
    TARN_CONNECTOR_API static std::shared_ptr<IConnector> getConnector();
};

} // namespace tarn::dvcprx::dalt_mirel
