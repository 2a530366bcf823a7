// The built-in connector: it keeps the error handler's server and the controller-state client,
// tells the host of every call, and otherwise leaves the controller's side to the host.
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/standin/Installed.h>

#include <IControllerStateClient.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace tarn::dvcprx::dalt_mirel {

namespace {

// What the built-in connector holds, and what a host installed.
struct ConnectorState {
    iface::standin::Installed<IConnector> installed;
    iface::standin::Installed<IErrorHandler> server;
    iface::standin::Installed<IControllerStateClient> client;
    iface::standin::InstalledObserver<std::function<void(const ConnectorCall&)>> observer;
    std::array<std::atomic<bool>, 2> failing{}; // by Lookup
    iface::standin::InstalledObserver<std::function<void(SystemState)>> answerObserver;
    std::mutex answerMutex;
    RequestAnswer answer;
};

// Built on first use, so a call made during another file's static initialisation still finds it
// constructed.
ConnectorState& connectorState() {
    static ConnectorState state;
    return state;
}

std::atomic<bool>& failing(Lookup lookup) {
    return connectorState().failing.at(static_cast<std::size_t>(lookup));
}

// Whether this call is to answer with nothing; it disarms the failure. Every lookup asks, so an
// unarmed one only reads.
bool takeFailure(Lookup lookup) {
    std::atomic<bool>& armed = failing(lookup);
    return armed.load() && armed.exchange(false);
}

// Only requestSystemState passes a state; for the other kinds the call carries a default
// SystemState.
void observe(ConnectorCall::Kind kind, SystemState systemState = SystemState{}) {
    if (const auto observer = connectorState().observer.get()) {
        ConnectorCall call;
        call.kind = kind;
        call.state = systemState;
        (*observer)(call);
    }
}

RequestAnswer takeAnswer() {
    ConnectorState& state = connectorState();
    const std::lock_guard<std::mutex> lock(state.answerMutex);
    return std::exchange(state.answer, RequestAnswer{});
}

// The armed answer to a request, made before the request returns.
void answer(SystemState requested) {
    const RequestAnswer armed = takeAnswer();
    if (armed.kind == RequestAnswer::Kind::None) {
        return;
    }
    const std::shared_ptr<IControllerStateClient> client = connectorState().client.get();
    if (!client) {
        return;
    }
    const SystemState notified = armed.kind == RequestAnswer::Kind::Echo ? requested : armed.state;
    if (const auto observer = connectorState().answerObserver.get()) {
        (*observer)(notified);
    }
    client->notifySystemState(notified);
}

class BuiltInControllerState : public IControllerState {
public:
    std::string serviceName() const override { return "Dalt_Mirel2.controllerstate"; }

    void setClient(std::shared_ptr<IControllerStateClient> client) override {
        // The observer runs before the install, so heldControllerStateClient called from it still
        // gives the former client.
        observe(ConnectorCall::Kind::SetClient);
        connectorState().client.install(std::move(client));
    }

    void requestSystemState(SystemState state) override {
        observe(ConnectorCall::Kind::RequestSystemState, state);
        answer(state);
    }

    void requestEngineReboot() override { observe(ConnectorCall::Kind::RequestEngineReboot); }
};

class BuiltInConnector : public IConnector {
public:
    std::string connectorName() const override { return "Dalt_Mirel2.connector"; }

    void setErrorHandler(std::shared_ptr<IErrorHandler> server) override {
        observe(ConnectorCall::Kind::SetErrorHandler);
        connectorState().server.install(std::move(server));
    }

    std::shared_ptr<IErrorHandler> getErrorHandler() const override { return connectorState().server.get(); }

    std::shared_ptr<IControllerState> getControllerState() override {
        static const std::shared_ptr<IControllerState> service = std::make_shared<BuiltInControllerState>();
        return takeFailure(Lookup::GetControllerState) ? nullptr : service;
    }
};

std::shared_ptr<IConnector> builtInConnector() {
    static const std::shared_ptr<IConnector> connector = std::make_shared<BuiltInConnector>();
    return connector;
}

} // namespace

std::shared_ptr<IConnector> IConnector::getConnector() {
    if (takeFailure(Lookup::GetConnector)) {
        return nullptr;
    }
    return connectorState().installed.getOr(builtInConnector);
}

void setConnector(std::shared_ptr<IConnector> connector) {
    connectorState().installed.install(std::move(connector));
}

void setConnectorCallObserver(std::function<void(const ConnectorCall&)> observer) {
    connectorState().observer.install(std::move(observer));
}

std::shared_ptr<IErrorHandler> heldErrorHandler() {
    // Reads the built-in connector's slot even while a host's connector is installed; a server
    // handed to that one does not appear here by itself.
    return connectorState().server.get();
}

std::shared_ptr<IControllerStateClient> heldControllerStateClient() {
    return connectorState().client.get();
}

void failNext(Lookup lookup) {
    failing(lookup) = true;
}

bool failsNext(Lookup lookup) {
    return failing(lookup);
}

void answerNextRequest(RequestAnswer answer) {
    ConnectorState& state = connectorState();
    const std::lock_guard<std::mutex> lock(state.answerMutex);
    state.answer = answer;
}

RequestAnswer nextRequestAnswer() {
    ConnectorState& state = connectorState();
    const std::lock_guard<std::mutex> lock(state.answerMutex);
    return state.answer;
}

void setRequestAnswerObserver(std::function<void(SystemState)> observer) {
    connectorState().answerObserver.install(std::move(observer));
}

void resetConnector() {
    answerNextRequest({});
    connectorState().server.install(nullptr);
    connectorState().client.install(nullptr);
    for (std::atomic<bool>& armed : connectorState().failing) {
        armed = false;
    }
}

} // namespace tarn::dvcprx::dalt_mirel
