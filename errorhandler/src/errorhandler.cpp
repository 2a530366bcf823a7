// The error handler's lifecycle steps, its adapters' tasks and everything it sends out.
//
// Every task that uses the handler keeps it alive (postKeepingAlive) and copies what it needs of
// the adapter that posted it, so that a task still queued when its adapter is released (a
// WeltErrorClient dropped by disconnectHandler, say) finds everything it uses alive.
#include "errorhandler.h"

#include "errorlist.h"
#include "errorstate.h"
#include "records.h"

#include <dalt_mirel_enums.h>
#include <tarnlang_trace_line.h>

#include <tarn/dvcprx/dalt_mirel/IConnector.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace tarn::dvcprx::dalt_mirel {

namespace welt = tarn::iface::welt;

namespace {

const char* const clientName = "DaltErrorHandler";
const char* const controllerMri = "/controller";

// The type the handler raises, clears and counts; the soft switch clears every error of this
// type and of the next.
constexpr welt::ErrorType controllerErrorType{2};
constexpr welt::ErrorType softswitchClearedType{3};

bool anyErrorPresent(const std::map<bool, bool>& errorPresent) {
    return errorPresent.at(false) || errorPresent.at(true);
}

void clearSoftswitchTypes(const std::shared_ptr<welt::IErrorSet>& errorSet) {
    if (!errorSet) {
        return;
    }
    errorSet->removeErrors(controllerErrorType, welt::OptionalString());
    errorSet->removeErrors(softswitchClearedType, welt::OptionalString());
}

// A platform whose services are not up yet may answer with nothing; the handler reports it,
// naming the call, and does without.
template <class Object>
bool answered(const std::shared_ptr<Object>& object, const records::FatalRecord& unanswered) {
    if (!object) {
        TARN_FATAL(unanswered.text);
    }
    return object != nullptr;
}

std::shared_ptr<IConnector> askConnector() {
    auto connector = IConnector::getConnector();
    answered(connector, records::noConnector);
    return connector;
}

std::shared_ptr<IControllerState> askControllerState(IConnector& connector) {
    auto service = connector.getControllerState();
    answered(service, records::noControllerState);
    return service;
}

// Asks for the connector anew and holds it, with its controller-state service, until the call
// on the service has returned. Without either the call is dropped.
template <class Call> void callControllerState(const Call& call) {
    const auto connector = askConnector();
    if (!connector) {
        return;
    }
    if (const auto service = askControllerState(*connector)) {
        call(*service);
    }
}

// Everything a connection opens on the platform. It is opened whole before anything is
// subscribed or handed out, since neither can be withdrawn: a connect that cannot open it all
// lets go of what it opened and has changed nothing.
struct Connection {
    std::shared_ptr<welt::IWelt> welt;
    std::shared_ptr<welt::IErrorSet> errorSet;
    std::shared_ptr<welt::IErrorSet> secondaryErrorSet;
    std::shared_ptr<IConnector> connector;
    std::shared_ptr<IControllerState> controllerState;
};

std::optional<Connection> openConnection() {
    Connection opened;
    opened.welt = welt::IWelt::Connect();
    if (!answered(opened.welt, records::noConnection)) {
        return std::nullopt;
    }
    opened.errorSet = opened.welt->openErrorSet(clientName);
    if (!answered(opened.errorSet, records::noErrorSet)) {
        return std::nullopt;
    }
    opened.secondaryErrorSet = opened.welt->openSecondaryErrorSet(clientName);
    if (!answered(opened.secondaryErrorSet, records::noSecondaryErrorSet)) {
        return std::nullopt;
    }
    opened.connector = askConnector();
    if (!opened.connector) {
        return std::nullopt;
    }
    opened.controllerState = askControllerState(*opened.connector);
    if (!opened.controllerState) {
        return std::nullopt;
    }
    return opened;
}

} // namespace

ErrorHandler::ErrorHandler(std::shared_ptr<tarn::iface::ao::IActiveObject> activeObject)
    : mActiveObject(activeObject), mInner(std::move(activeObject)) {}

void ErrorHandler::post(std::function<void()>&& task) const {
    mActiveObject->post(std::move(task));
}

// A queued task must find the handler alive, yet a shared reference in a task would not fit
// into std::function's own buffer (it holds trivially copyable captures only) and so cost a
// heap block per task. Instead the queued tasks share one reference, and every task holds the
// handler by plain reference. The post that finds none queued takes a shared reference and
// leaves it in mHandedOver; its task, on its run, moves it to mKeptAlive, and the task that
// leaves none queued drops it. While a task is queued, either mKeptAlive or mHandedOver (or the
// poster who is about to set it, and who holds the handler) keeps the handler alive.
//
// mHandedOver has one writer at a time: a post writes it only after the count was zero, which
// it can be again only once the task that reads it has run. mKeptAlive is written on the active
// object's thread alone. A queue dropped unrun leaves the handler holding itself, as its state
// machine does anyway.
template <class Work> void ErrorHandler::postKeepingAlive(Work work) {
    if (mKeptTasks.fetch_add(1) == 0) {
        mHandedOver = shared_from_this();
        post([this, work = std::move(work)] {
            mKeptAlive = std::move(mHandedOver);
            work(*this);
            keptTaskDone();
        });
        return;
    }
    post([this, work = std::move(work)] {
        work(*this);
        keptTaskDone();
    });
}

// The last reference may go here; nothing of the handler is touched after it.
void ErrorHandler::keptTaskDone() {
    if (mKeptTasks.fetch_sub(1) == 1) {
        const std::shared_ptr<ErrorHandler> last = std::move(mKeptAlive);
    }
}

// Without a registered client a notification cannot be delivered: it is reported and dropped.
template <class Call> void ErrorHandler::postToClient(Call call) {
    postKeepingAlive([call = std::move(call)](ErrorHandler& handler) {
        if (const auto client = handler.registeredClient()) {
            call(*client);
        }
    });
}

// Before registerHandler there is no machine to take the event; it is reported and dropped. The
// machine is used through the inner data's own reference: nothing resets it during an event, as
// the reactions only post.
template <class Event> void ErrorHandler::processEvent(const Event& event) {
    const std::shared_ptr<ErrorHandlerStateMachine>& machine = mInner.get().mStateMachine;
    if (!machine) {
        TARN_FATAL(records::machineNotSet.text);
        return;
    }
    machine->process_event(event);
}

// Without a connector no client could ever reach the machine: the step is left undone, machine
// and all, so that the host can register again once the connector is up.
void ErrorHandler::registerHandler() {
    const auto connector = askConnector();
    if (!connector) {
        return;
    }
    auto machine = std::make_shared<ErrorHandlerStateMachine>(shared_from_this());
    mInner.get().mStateMachine = std::move(machine);
    mInner.get().mStateMachine->initiate();
    std::shared_ptr<IErrorHandler> server(new ErrorHandlerServer(shared_from_this()));
    connector->setErrorHandler(std::move(server));
}

void ErrorHandler::connectHandler() {
    std::optional<Connection> opened = openConnection();
    if (!opened) {
        return;
    }
    InnerData& data = mInner.get();
    data.mErrorClient = std::make_shared<WeltErrorClient>(shared_from_this(), true);
    data.mSecondaryErrorClient = std::make_shared<WeltErrorClient>(shared_from_this(), false);
    data.mWelt = std::move(opened->welt);
    data.mErrorSet = std::move(opened->errorSet);
    data.mErrorSet->subscribe(clientName, data.mErrorClient);
    data.mSecondaryErrorSet = std::move(opened->secondaryErrorSet);
    data.mSecondaryErrorSet->subscribe(clientName, data.mSecondaryErrorClient);
    std::shared_ptr<IControllerStateClient> client(new ControllerStateClient(shared_from_this()));
    opened->controllerState->setClient(std::move(client));
}

void ErrorHandler::stopHandler() {
    processEvent(EvStop());
}

void ErrorHandler::disconnectHandler() {
    InnerData& data = mInner.get();
    data.mErrorClient.reset();
    data.mSecondaryErrorClient.reset();
    data.mClient.reset();
    data.mErrorSet.reset();
    data.mSecondaryErrorSet.reset();
    data.mWelt.reset();
    answerForLeavingClient();
}

bool ErrorHandler::registered() {
    return mInner.get().mStateMachine != nullptr;
}

bool ErrorHandler::connected() {
    return mInner.get().mWelt != nullptr;
}

bool ErrorHandler::stopped() {
    const auto& machine = mInner.get().mStateMachine;
    return machine && machine->state_cast<const Stopped*>() != nullptr;
}

const ErrorHandler::InnerData& ErrorHandler::innerData() {
    return mInner.get();
}

void ErrorHandler::releaseStateMachine() {
    mInner.get().mStateMachine.reset();
}

void ErrorHandler::softswitchUnconsumed() {
    postToClient([](IErrorHandlerClient& client) { client.softswitchUnconsumed(); });
}

// With no client there is nobody to prepare and nobody to confirm: the handler confirms in its
// place, as the server's preparedForOff would, so that the chart does not wait for good. A
// client that is asked is marked as owing the answer while the chart waits for it (a task that
// finds the chart gone on, after an early answer, asks without marking).
void ErrorHandler::prepareForOff() {
    postKeepingAlive([](ErrorHandler& handler) {
        if (const auto client = handler.registeredClient()) {
            InnerData& data = handler.mInner.get();
            data.mClientPreparing = preparingForOff(data);
            client->prepareForOff();
            return;
        }
        handler.processEvent(EvPreparedForOff());
    });
}

void ErrorHandler::setErrorPresent(bool present) {
    postToClient([present](IErrorHandlerClient& client) { client.setErrorPresent(present); });
}

void ErrorHandler::notifyDeviceState(std::int32_t first, std::int32_t second) {
    postToClient([first, second](IErrorHandlerClient& client) { client.notifyDeviceState(first, second); });
}

void ErrorHandler::notifySystemState(SystemState state) {
    postToClient([state](IErrorHandlerClient& client) { client.notifySystemState(state); });
}

// The two requests need nothing of the handler: they ask for the connector anew.
void ErrorHandler::requestSystemState(SystemState state) {
    post([state] {
        TARN_TRACE_LINE(records::systemStateRequest, systemStateText(state));
        callControllerState([state](IControllerState& service) { service.requestSystemState(state); });
    });
}

void ErrorHandler::requestEngineReboot() {
    post([] {
        TARN_TRACE_LINE(records::engineRebootRequest);
        callControllerState([](IControllerState& service) { service.requestEngineReboot(); });
    });
}

void ErrorHandler::signalSoftswitchToErrorService() {
    postKeepingAlive([](ErrorHandler& handler) {
        clearSoftswitchTypes(handler.connectedErrorSet());
        clearSoftswitchTypes(handler.connectedSecondaryErrorSet());
    });
}

std::shared_ptr<IErrorHandlerClient> ErrorHandler::registeredClient() {
    auto client = mInner.get().mClient;
    if (!client) {
        TARN_FATAL(records::clientNotSet.text);
    }
    return client;
}

// Before connectHandler and after disconnectHandler there is no error set to write to: the write
// is reported and dropped.
std::shared_ptr<welt::IErrorSet> ErrorHandler::connectedErrorSet() {
    auto errorSet = mInner.get().mErrorSet;
    if (!errorSet) {
        TARN_FATAL(records::errorSetNotSet.text);
    }
    return errorSet;
}

std::shared_ptr<welt::IErrorSet> ErrorHandler::connectedSecondaryErrorSet() {
    auto errorSet = mInner.get().mSecondaryErrorSet;
    if (!errorSet) {
        TARN_FATAL(records::secondaryErrorSetNotSet.text);
    }
    return errorSet;
}

void ErrorHandler::registerClient(const std::shared_ptr<IErrorHandlerClient>& client) {
    if (mInner.get().mClient) {
        TARN_FATAL(records::clientAlreadySet.text);
    }
    mInner.get().mClient = client;
    answerForLeavingClient();
}

// PrepareForOff is a leaf, which state_downcast finds by the states' type ids, without the
// dynamic_cast of state_cast.
bool ErrorHandler::preparingForOff(const InnerData& data) {
    const auto& machine = data.mStateMachine;
    return machine && machine->state_downcast<const PrepareForOff*>() != nullptr;
}

// The server's answer: whoever sent it, nobody owes one any more.
void ErrorHandler::preparedForOff() {
    mInner.get().mClientPreparing = false;
    processEvent(EvPreparedForOff());
}

// A client that goes (replaced, emptied or disconnected) before it answers the prepareForOff it
// was asked will not answer: the handler answers in its place, as for a prepareForOff that found
// no client. A prepareForOff still queued reaches the new client, which owes nothing yet; a late
// answer of the one that went finds ErrorPresent, which drops it.
void ErrorHandler::answerForLeavingClient() {
    InnerData& data = mInner.get();
    if (std::exchange(data.mClientPreparing, false) && preparingForOff(data)) {
        processEvent(EvPreparedForOff());
    }
}

// Each list is the set's whole current content. The machine hears only when the summary over
// both sets changes: the first counted error anywhere, or the last one gone everywhere.
void ErrorHandler::evaluateErrors(bool primary, ErrorListCopy* copy) {
    const ErrorListCopy::Owned errors(copy);
    InnerData& data = mInner.get();
    const bool holdsError =
        errors && std::any_of(errors->begin(), errors->end(), [](const welt::Error& error) {
            return error.getType() == controllerErrorType;
        });
    const bool presentBefore = anyErrorPresent(data.mErrorPresent);
    data.mErrorPresent[primary] = holdsError;
    const bool presentAfter = anyErrorPresent(data.mErrorPresent);
    if (!presentBefore && presentAfter) {
        processEvent(EvErrorAdded());
    } else if (presentBefore && !presentAfter) {
        processEvent(EvErrorRemoved());
    }
}

void ErrorHandler::addControllerError(int code) {
    welt::Error error;
    error.setType(controllerErrorType);
    error.setMri(controllerMri);
    error.setCode(std::to_string(code));
    if (const auto errorSet = connectedErrorSet()) {
        errorSet->addError(error);
    }
}

void ErrorHandler::removeControllerError(int code) {
    welt::OptionalString codeText;
    codeText.setValue(std::to_string(code));
    if (const auto errorSet = connectedErrorSet()) {
        errorSet->removeErrors(controllerErrorType, codeText);
    }
}

ErrorHandler::ErrorHandlerServer::ErrorHandlerServer(std::shared_ptr<ErrorHandler> owner)
    : mOwner(std::move(owner)) {}

void ErrorHandler::ErrorHandlerServer::setClient(std::shared_ptr<IErrorHandlerClient> client) {
    mOwner->postKeepingAlive(
        [client = std::move(client)](ErrorHandler& handler) { handler.registerClient(client); });
}

void ErrorHandler::ErrorHandlerServer::softswitchPressed() {
    mOwner->postKeepingAlive([](ErrorHandler& handler) { handler.processEvent(EvSoftswitchPressed()); });
}

void ErrorHandler::ErrorHandlerServer::raiseControllerError(int code) {
    mOwner->postKeepingAlive([code](ErrorHandler& handler) { handler.addControllerError(code); });
}

void ErrorHandler::ErrorHandlerServer::clearControllerError(int code) {
    mOwner->postKeepingAlive([code](ErrorHandler& handler) { handler.removeControllerError(code); });
}

void ErrorHandler::ErrorHandlerServer::preparedForOff() {
    mOwner->postKeepingAlive([](ErrorHandler& handler) { handler.preparedForOff(); });
}

void ErrorHandler::ErrorHandlerServer::requestSystemState(SystemState state) {
    mOwner->postKeepingAlive(
        [state](ErrorHandler& handler) { handler.processEvent(EvRequestSystemState(state)); });
}

ErrorHandler::ControllerStateClient::ControllerStateClient(std::shared_ptr<ErrorHandler> owner)
    : mOwner(std::move(owner)) {}

void ErrorHandler::ControllerStateClient::raiseControllerError(int code) {
    mOwner->postKeepingAlive([code](ErrorHandler& handler) { handler.addControllerError(code); });
}

void ErrorHandler::ControllerStateClient::notifyDeviceState(std::int32_t first, std::int32_t second) {
    mOwner->postKeepingAlive(
        [first, second](ErrorHandler& handler) { handler.notifyDeviceState(first, second); });
}

void ErrorHandler::ControllerStateClient::notifySystemState(SystemState state) {
    mOwner->postKeepingAlive(
        [state](ErrorHandler& handler) { handler.processEvent(EvNotifySystemState(state)); });
}

ErrorHandler::WeltErrorClient::WeltErrorClient(std::shared_ptr<ErrorHandler> owner, bool primary)
    : mOwner(std::move(owner)), mPrimary(primary) {}

// The task holds the list's copy and no more, so that it fits the task's own buffer: which set
// the list came from is told by the task's code, not by a capture.
void ErrorHandler::WeltErrorClient::errorsChanged(const std::vector<welt::Error>& errors) {
    ErrorListCopy* const copy = ErrorListCopy::of(errors);
    if (mPrimary) {
        mOwner->postKeepingAlive([copy](ErrorHandler& handler) { handler.evaluateErrors(true, copy); });
        return;
    }
    mOwner->postKeepingAlive([copy](ErrorHandler& handler) { handler.evaluateErrors(false, copy); });
}

void ErrorHandler::WeltErrorClient::serviceNotification(std::int32_t) {}

} // namespace tarn::dvcprx::dalt_mirel
