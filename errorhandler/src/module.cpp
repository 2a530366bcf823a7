// The module object of the error-handler library, its lifecycle tasks and the library's export.
#include "module.h"

#include "errorhandler.h"

#include <tarnlang_trace.h>

// The enumeration converters are built by a nifty counter that this header places in every unit
// including it; included here, before the module object below, so that they are built first.
#include <dalt_mirel_enums.h>

#include <functional>

namespace tarn::dvcprx::dalt_mirel {

namespace {

const char activeObjectName[] = "DALT ErrorHandler";

std::shared_ptr<tarn::iface::ao::IActiveObject> createActiveObject() {
    return tarn::iface::ao::IObjectFactory::GetObjectFactory()->createActiveObject(activeObjectName);
}

} // namespace

ErrorHandlerModule::ErrorHandlerModule()
    : Module(kModuleName), mActiveObject(createActiveObject()), mInner(mActiveObject) {}

// The references are dropped on the unloading thread; nothing is posted for it.
ErrorHandlerModule::~ErrorHandlerModule() = default;

void ErrorHandlerModule::initModule() {
    mActiveObject->post([this] {
        InnerData& inner = mInner.get();
        TARN_TRACE(1, "initModule");
        // A second init would leave the running handler and its chart behind without a stop.
        if (inner.mErrorHandler) {
            TARN_FATAL("mErrorHandler already set");
            return;
        }
        inner.mErrorHandler = std::make_shared<ErrorHandler>(mActiveObject);
        confirmInitModule();
    });
}

void ErrorHandlerModule::registerModule() {
    mActiveObject->post([this] {
        TARN_TRACE(1, "registerModule");
        const std::shared_ptr<ErrorHandler> handler = errorHandler();
        if (!handler) {
            return;
        }
        handler->registerHandler();
        confirmRegisterModule();
    });
}

void ErrorHandlerModule::connectModule() {
    mActiveObject->post([this] {
        TARN_TRACE(1, "connectModule");
        const std::shared_ptr<ErrorHandler> handler = errorHandler();
        if (!handler) {
            return;
        }
        handler->connectHandler();
        confirmConnectModule();
    });
}

void ErrorHandlerModule::stopModule() {
    mActiveObject->post([this] {
        TARN_TRACE(1, "stopModule");
        const std::shared_ptr<ErrorHandler> handler = errorHandler();
        if (!handler) {
            return;
        }
        handler->stopHandler();
        confirmStopModule();
    });
}

void ErrorHandlerModule::disconnectModule() {
    mActiveObject->post([this] {
        TARN_TRACE(1, "disconnectModule");
        const std::shared_ptr<ErrorHandler> handler = errorHandler();
        if (!handler) {
            return;
        }
        handler->disconnectHandler();
        confirmDisconnectModule();
    });
}

// A step that comes before initModule's task has run has nothing to work on: it is reported and
// neither run nor confirmed.
std::shared_ptr<ErrorHandler> ErrorHandlerModule::errorHandler() {
    const std::shared_ptr<ErrorHandler>& handler = mInner.get().mErrorHandler;
    if (!handler) {
        TARN_FATAL("mErrorHandler not set");
    }
    return handler;
}

namespace {

// The library's one module; the host finds it through the registry entry its base made.
ErrorHandlerModule errorHandlerModule;

} // namespace

} // namespace tarn::dvcprx::dalt_mirel

tarn::iface::vusk::IModule* TARN_ERRORHANDLER_CALL GetVuskModule(const std::string& name) {
    return tarn::iface::vusk::Module::GetModule(name);
}
