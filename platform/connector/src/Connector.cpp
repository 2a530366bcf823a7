// The built-in connector: it keeps the error handler's server and the controller-state client,
// tells the host of every call, and otherwise leaves the controller's side to the host.
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>

#include <mutex>

namespace tarn::dvcprx::dalt_mirel {

namespace {

using CallObserver = std::function<void(const ConnectorCall&)>;

struct ConnectorState {
    std::mutex mutex;
    std::shared_ptr<IConnector> installed;
    std::shared_ptr<IErrorHandler> server;
    std::shared_ptr<IControllerStateClient> client;
    std::shared_ptr<const CallObserver> observer;
};

ConnectorState& connectorState() {
    static ConnectorState state;
    return state;
}

void observe(ConnectorCall::Kind kind, SystemState systemState = SystemState{}) {
    std::shared_ptr<const CallObserver> observer;
    {
        ConnectorState& state = connectorState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        observer = state.observer;
    }
    if (observer) {
        ConnectorCall call;
        call.kind = kind;
        call.state = systemState;
        (*observer)(call);
    }
}

// Replaces one held reference; the one replaced is let go without the lock.
template <class T> void hold(std::shared_ptr<T> ConnectorState::*member, std::shared_ptr<T> value) {
    ConnectorState& state = connectorState();
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        std::swap(state.*member, value);
    }
}

template <class T> std::shared_ptr<T> held(std::shared_ptr<T> ConnectorState::*member) {
    ConnectorState& state = connectorState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.*member;
}

class BuiltInControllerState : public IControllerState {
public:
    std::string serviceName() const override { return "Dalt_Mirel2.controllerstate"; }

    void setClient(std::shared_ptr<IControllerStateClient> client) override {
        observe(ConnectorCall::Kind::SetClient);
        hold(&ConnectorState::client, std::move(client));
    }

    void requestSystemState(SystemState state) override {
        observe(ConnectorCall::Kind::RequestSystemState, state);
    }

    void requestEngineReboot() override { observe(ConnectorCall::Kind::RequestEngineReboot); }
};

class BuiltInConnector : public IConnector {
public:
    std::string connectorName() const override { return "Dalt_Mirel2.connector"; }

    void setErrorHandler(std::shared_ptr<IErrorHandler> server) override {
        observe(ConnectorCall::Kind::SetErrorHandler);
        hold(&ConnectorState::server, std::move(server));
    }

    std::shared_ptr<IErrorHandler> getErrorHandler() const override { return held(&ConnectorState::server); }

    std::shared_ptr<IControllerState> getControllerState() override {
        static const std::shared_ptr<IControllerState> service = std::make_shared<BuiltInControllerState>();
        return service;
    }
};

std::shared_ptr<IConnector> builtInConnector() {
    static const std::shared_ptr<IConnector> connector = std::make_shared<BuiltInConnector>();
    return connector;
}

} // namespace

std::shared_ptr<IConnector> IConnector::getConnector() {
    if (std::shared_ptr<IConnector> installed = held(&ConnectorState::installed)) {
        return installed;
    }
    return builtInConnector();
}

void setConnector(std::shared_ptr<IConnector> connector) {
    hold(&ConnectorState::installed, std::move(connector));
}

void setConnectorCallObserver(std::function<void(const ConnectorCall&)> observer) {
    auto installed = observer ? std::make_shared<const CallObserver>(std::move(observer)) : nullptr;
    hold(&ConnectorState::observer, std::move(installed));
}

std::shared_ptr<IErrorHandler> heldErrorHandler() {
    return held(&ConnectorState::server);
}

std::shared_ptr<IControllerStateClient> heldControllerStateClient() {
    return held(&ConnectorState::client);
}

void resetConnector() {
    hold(&ConnectorState::server, std::shared_ptr<IErrorHandler>());
    hold(&ConnectorState::client, std::shared_ptr<IControllerStateClient>());
}

} // namespace tarn::dvcprx::dalt_mirel
