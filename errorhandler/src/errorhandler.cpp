// The error handler's lifecycle steps, its adapters' tasks and everything it sends out.
//
// Every task that uses the handler keeps it alive (postKeepingAlive) and copies what it needs of
// the adapter that posted it, so that a task still queued when its adapter is released (a
// WeltErrorClient dropped by disconnectHandler, say) finds everything it uses alive.
#include "errorhandler.h"

#include "errorlist.h"
#include "errorstate.h"

#include <dalt_mirel_enums.h>
#include <tarnlang_trace.h>

#include <tarn/dvcprx/dalt_mirel/IConnector.h>

#include <algorithm>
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

// Asks for the connector anew and holds it, with its controller-state service, until the call
// on the service has returned.
template <class Call> void callControllerState(const Call& call) {
    const auto connector = IConnector::getConnector();
    const auto service = connector->getControllerState();
    call(*service);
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
        TARN_FATAL("mStateMachine not set");
        return;
    }
    machine->process_event(event);
}

void ErrorHandler::registerHandler() {
    auto machine = std::make_shared<ErrorHandlerStateMachine>(shared_from_this());
    mInner.get().mStateMachine = std::move(machine);
    mInner.get().mStateMachine->initiate();
    std::shared_ptr<IErrorHandler> server(new ErrorHandlerServer(shared_from_this()));
    IConnector::getConnector()->setErrorHandler(std::move(server));
}

void ErrorHandler::connectHandler() {
    InnerData& data = mInner.get();
    data.mErrorClient = std::make_shared<WeltErrorClient>(shared_from_this(), true);
    data.mSecondaryErrorClient = std::make_shared<WeltErrorClient>(shared_from_this(), false);
    data.mWelt = welt::IWelt::Connect();
    data.mErrorSet = data.mWelt->openErrorSet(clientName);
    data.mErrorSet->subscribe(clientName, data.mErrorClient);
    data.mSecondaryErrorSet = data.mWelt->openSecondaryErrorSet(clientName);
    data.mSecondaryErrorSet->subscribe(clientName, data.mSecondaryErrorClient);
    std::shared_ptr<IControllerStateClient> client(new ControllerStateClient(shared_from_this()));
    callControllerState([&client](IControllerState& service) { service.setClient(std::move(client)); });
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
// place, as the server's preparedForOff would, so that the chart does not wait for good.
void ErrorHandler::prepareForOff() {
    postKeepingAlive([](ErrorHandler& handler) {
        if (const auto client = handler.registeredClient()) {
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
        TARN_TRACE(2, "ErrorHandler::requestSystemState [state=%s]", systemStateText(state));
        callControllerState([state](IControllerState& service) { service.requestSystemState(state); });
    });
}

void ErrorHandler::requestEngineReboot() {
    post([] {
        TARN_TRACE(2, "ErrorHandler::requestEngineReboot");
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
        TARN_FATAL("mClient not set");
    }
    return client;
}

// Before connectHandler and after disconnectHandler there is no error set to write to: the write
// is reported and dropped.
std::shared_ptr<welt::IErrorSet> ErrorHandler::connectedErrorSet() {
    auto errorSet = mInner.get().mErrorSet;
    if (!errorSet) {
        TARN_FATAL("mErrorSet not set");
    }
    return errorSet;
}

std::shared_ptr<welt::IErrorSet> ErrorHandler::connectedSecondaryErrorSet() {
    auto errorSet = mInner.get().mSecondaryErrorSet;
    if (!errorSet) {
        TARN_FATAL("mSecondaryErrorSet not set");
    }
    return errorSet;
}

void ErrorHandler::registerClient(const std::shared_ptr<IErrorHandlerClient>& client) {
    if (mInner.get().mClient) {
        TARN_FATAL("mClient already set");
    }
    mInner.get().mClient = client;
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
    mOwner->postKeepingAlive([](ErrorHandler& handler) { handler.processEvent(EvPreparedForOff()); });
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
