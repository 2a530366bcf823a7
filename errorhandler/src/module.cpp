// The module object of the error-handler library and its lifecycle tasks.
#include "module.h"

#include "errorhandler.h"
#include "records.h"

#include <tarnlang_trace_line.h>

#include <array>

namespace tarn::dvcprx::dalt_mirel {

namespace {

using Handler = std::shared_ptr<ErrorHandler>;
using ActiveObject = std::shared_ptr<tarn::iface::ao::IActiveObject>;

const char activeObjectName[] = "DALT ErrorHandler";

ActiveObject createActiveObject() {
    return tarn::iface::ao::IObjectFactory::GetObjectFactory()->createActiveObject(activeObjectName);
}

// What a step needs of the handler, and the fatal record that refuses the step when it is not so.
// The conditions read the handler's own state: the module keeps none about which steps have run.
struct Precondition {
    bool (*holds)(const Handler& handler);
    const char* refusal;
};

constexpr Precondition noHandler{[](const Handler& handler) { return !handler; },
                                 records::handlerAlreadySet.text};
constexpr Precondition handlerCreated{[](const Handler& handler) { return handler != nullptr; },
                                      records::handlerNotSet.text};
constexpr Precondition notRegistered{[](const Handler& handler) { return !handler->registered(); },
                                     records::machineAlreadySet.text};
constexpr Precondition registered{[](const Handler& handler) { return handler->registered(); },
                                  records::machineNotSet.text};
constexpr Precondition notConnected{[](const Handler& handler) { return !handler->connected(); },
                                    records::weltAlreadySet.text};
constexpr Precondition connected{[](const Handler& handler) { return handler->connected(); },
                                 records::weltNotSet.text};
constexpr Precondition notStopped{[](const Handler& handler) { return !handler->stopped(); },
                                  records::machineAlreadyStopped.text};

} // namespace

// One lifecycle step: its trace line, what it needs (in order; the first condition that fails
// refuses the step), what it does, whether it was done (for the steps that a platform that
// answers with nothing leaves undone; null for the others) and what it confirms. A refused or
// undone step changes nothing and is not confirmed, so the host learns that it did not run.
struct LifecycleStep {
    const tarn::lang::TraceLine<0>& line;
    std::array<Precondition, 4> preconditions;
    void (*work)(Handler& handler, const ActiveObject& activeObject);
    bool (*done)(const Handler& handler);
    void (tarn::iface::vusk::Module::*confirm)();
};

namespace {

// Named, since the leak checks know the handler that outlives the module by where it was made.
void createErrorHandler(Handler& handler, const ActiveObject& activeObject) {
    handler = std::make_shared<ErrorHandler>(activeObject);
}

void registerHandler(Handler& handler, const ActiveObject&) {
    handler->registerHandler();
}

void connectHandler(Handler& handler, const ActiveObject&) {
    handler->connectHandler();
}

void stopHandler(Handler& handler, const ActiveObject&) {
    handler->stopHandler();
}

void disconnectHandler(Handler& handler, const ActiveObject&) {
    handler->disconnectHandler();
}

using Host = tarn::iface::vusk::Module;

// The host's order is init, register, connect, stop, disconnect, and a disconnected handler may
// be connected again; every other step out of that order is refused. A second init would leave
// the running handler and its chart behind without a stop; a second register would replace the
// running chart and hand the connector a second server; a connect before register would count
// errors that no chart hears. (Not constant, since the confirmations may come from another
// library; the module's constructor does not use them, so the order in which the library's
// files are initialised does not matter.)
// clang-format off
const LifecycleStep initStep{records::initModule, {noHandler}, createErrorHandler, nullptr,
                             &Host::confirmInitModule};
const LifecycleStep registerStep{records::registerModule, {handlerCreated, notRegistered}, registerHandler,
                                 registered.holds, &Host::confirmRegisterModule};
const LifecycleStep connectStep{records::connectModule, {handlerCreated, registered, notConnected}, connectHandler,
                                connected.holds, &Host::confirmConnectModule};
const LifecycleStep stopStep{records::stopModule, {handlerCreated, registered, connected, notStopped}, stopHandler,
                             nullptr, &Host::confirmStopModule};
const LifecycleStep disconnectStep{records::disconnectModule, {handlerCreated, connected}, disconnectHandler,
                                   nullptr, &Host::confirmDisconnectModule};
// clang-format on

} // namespace

ErrorHandlerModule::ErrorHandlerModule()
    : Module(kModuleName), mActiveObject(createActiveObject()), mInner(mActiveObject) {}

// The references are dropped on the unloading thread; nothing is posted for it.
ErrorHandlerModule::~ErrorHandlerModule() = default;

void ErrorHandlerModule::initModule() {
    postStep(initStep);
}

void ErrorHandlerModule::registerModule() {
    postStep(registerStep);
}

void ErrorHandlerModule::connectModule() {
    postStep(connectStep);
}

void ErrorHandlerModule::stopModule() {
    postStep(stopStep);
}

void ErrorHandlerModule::disconnectModule() {
    postStep(disconnectStep);
}

void ErrorHandlerModule::postStep(const LifecycleStep& step) {
    mActiveObject->post([this, &step] {
        Handler& handler = mInner.get().mErrorHandler;
        TARN_TRACE_LINE(step.line);
        for (const Precondition& precondition : step.preconditions) {
            if (precondition.holds && !precondition.holds(handler)) {
                TARN_FATAL(precondition.refusal);
                return;
            }
        }
        step.work(handler, mActiveObject);
        if (step.done && !step.done(handler)) {
            return;
        }
        (this->*step.confirm)();
    });
}

std::shared_ptr<ErrorHandler> ErrorHandlerModule::errorHandler() {
    return mInner.get().mErrorHandler;
}

} // namespace tarn::dvcprx::dalt_mirel
