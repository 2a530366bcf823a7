#include "ModuleRun.h"

#include "ChartKey.h"

#include <RecordingClient.h>
#include <TranscriptSteps.h>
#include <errorhandler.h>
#include <errorstate.h>
#include <module.h>

#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarn::explorer {

namespace {

namespace welt = iface::welt;
namespace vusk = iface::vusk;
namespace dalt_mirel = dvcprx::dalt_mirel;
using promises::Inbound;
using promises::Outbound;

welt::SetId setIdOf(const std::string& name) {
    return name == "secondary" ? welt::SetId::Secondary : welt::SetId::Primary;
}

bool needsServer(Inbound::Kind kind) {
    using Kind = Inbound::Kind;
    return kind == Kind::Client || kind == Kind::ClientNone || kind == Kind::Softswitch ||
           kind == Kind::Prepared || kind == Kind::Request || kind == Kind::Raise || kind == Kind::Clear;
}

bool needsControllerClient(Inbound::Kind kind) {
    using Kind = Inbound::Kind;
    return kind == Kind::ControllerRaise || kind == Kind::ControllerDevice || kind == Kind::ControllerState;
}

// "TYPE:CODE:MRI ..."
std::vector<welt::Error> errorsOf(std::istream& words) {
    std::vector<welt::Error> errors;
    for (std::string text; words >> text;) {
        std::istringstream fields(text);
        std::string type;
        std::string code;
        std::string mri;
        std::getline(fields, type, ':');
        std::getline(fields, code, ':');
        std::getline(fields, mri);
        welt::Error error;
        error.setType(static_cast<welt::ErrorType>(std::stoi(type)));
        error.setCode(code);
        error.setMri(mri);
        errors.push_back(error);
    }
    return errors;
}

std::string errorsKey(welt::SetId set) {
    std::string key = std::to_string(welt::subscriberCount(set));
    for (const welt::Error& error : welt::errors(set)) {
        key += ' ' + std::to_string(error.getType()) + ':' + error.getCode() + ':' + error.getMri();
    }
    return key;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "explorer: %s\n", what);
    std::abort();
}

} // namespace

// Fatal records are written whatever the levels; a run has no use for any record.
Observations::Observations() : mStandIns([this](const Outbound& call) { add(call); }) {
    fen::rask::setLevels("none");
    fen::rask::setSink([](const fen::rask::Record&) {});
}

Observations::~Observations() {
    fen::rask::setSink({});
}

std::vector<Outbound> Observations::take() {
    std::vector<Outbound> calls;
    calls.swap(mCalls);
    return calls;
}

// The module object takes its active object from the factory installed while it is built.
ModuleRun::ModuleRun(Observations& observations)
    : mObservations(observations), mActiveObject(std::make_shared<QueueActiveObject>()),
      mClient(std::make_shared<calls::RecordingClient>(
          [&observations](const Outbound& call) { observations.add(call); })) {
    iface::ao::setObjectFactory(std::make_shared<QueueObjectFactory>(mActiveObject));
    mModule = std::make_unique<dalt_mirel::ErrorHandlerModule>();
    iface::ao::setObjectFactory(nullptr);
}

ModuleRun::~ModuleRun() {
    tearDown();
}

bool ModuleRun::available(const std::string& letter) const {
    const Inbound::Kind kind = promises::stepFromLines(letter, {}).inbound.kind;
    if (needsServer(kind)) {
        return dalt_mirel::heldErrorHandler() != nullptr;
    }
    if (needsControllerClient(kind)) {
        return dalt_mirel::heldControllerStateClient() != nullptr;
    }
    return true;
}

std::optional<promises::Breach> ModuleRun::play(const std::string& letter) {
    promises::RunStep step = promises::stepFromLines(letter, {});
    execute(letter, step.inbound);
    mActiveObject->runUntilIdle();
    step.outbound = mObservations.take();
    return mChecker.check(step);
}

std::string ModuleRun::stateKey() {
    std::string key = mChecker.stateKey() + " |";
    for (const welt::SetId set : {welt::SetId::Primary, welt::SetId::Secondary}) {
        key += ' ' + errorsKey(set) + " |";
    }
    key += dalt_mirel::heldErrorHandler() ? " S" : " -";
    key += dalt_mirel::heldControllerStateClient() ? "C |" : "- |";
    const auto handler = mModule->errorHandler();
    if (!handler) {
        return key;
    }
    const dalt_mirel::ErrorHandler::InnerData& data = handler->innerData();
    for (const bool held :
         {data.mClient != nullptr, data.mWelt != nullptr, data.mErrorSet != nullptr,
          data.mSecondaryErrorSet != nullptr, data.mErrorClient != nullptr,
          data.mSecondaryErrorClient != nullptr, data.mErrorPresent.at(true), data.mErrorPresent.at(false)}) {
        key += held ? '1' : '0';
    }
    if (data.mStateMachine) {
        key += " | " + chartKey(*data.mStateMachine);
    }
    return key;
}

void ModuleRun::execute(const std::string& letter, const Inbound& inbound) {
    using Kind = Inbound::Kind;
    const auto server = dalt_mirel::heldErrorHandler();
    const auto controller = dalt_mirel::heldControllerStateClient();
    switch (inbound.kind) {
    case Kind::Init:
        return mModule->initModule();
    case Kind::Register:
        return mModule->registerModule();
    case Kind::Connect:
        return mModule->connectModule();
    case Kind::Stop:
        return mModule->stopModule();
    case Kind::Disconnect:
        return mModule->disconnectModule();
    case Kind::Client:
        return server->setClient(mClient);
    case Kind::ClientNone:
        return server->setClient(nullptr);
    case Kind::Softswitch:
        return server->softswitchPressed();
    case Kind::Prepared:
        return server->preparedForOff();
    case Kind::Request:
        return server->requestSystemState(static_cast<dalt_mirel::SystemState>(inbound.state));
    case Kind::Raise:
        return server->raiseControllerError(inbound.code);
    case Kind::Clear:
        return server->clearControllerError(inbound.code);
    case Kind::ControllerRaise:
        return controller->raiseControllerError(inbound.code);
    case Kind::ControllerDevice:
        return controller->notifyDeviceState(inbound.first, inbound.second);
    case Kind::ControllerState:
        return controller->notifySystemState(static_cast<dalt_mirel::SystemState>(inbound.state));
    case Kind::Other:
        break;
    }
    // "errors SET [TYPE:CODE:MRI ...]" or "report SET"
    std::istringstream words(letter);
    std::string keyword;
    std::string set;
    words >> keyword >> set;
    if (keyword == "errors") {
        return welt::setErrors(setIdOf(set), errorsOf(words));
    }
    if (keyword == "report") {
        return welt::report(setIdOf(set));
    }
    fail("a letter that is no call");
}

// The handler and its statechart hold each other; releasing the stopped statechart lets both go.
void ModuleRun::tearDown() {
    std::weak_ptr<dalt_mirel::ErrorHandler> released;
    mActiveObject->post([this, &released] {
        const auto handler = mModule->errorHandler();
        released = handler;
        if (!handler) {
            return;
        }
        if (handler->registered() && !handler->stopped()) {
            handler->stopHandler();
        }
        handler->disconnectHandler();
        handler->releaseStateMachine();
    });
    mActiveObject->runUntilIdle();
    dalt_mirel::resetConnector();
    welt::reset();
    mModule.reset();
    mObservations.take();
    if (!released.expired()) {
        fail("the handler outlived its run");
    }
}

} // namespace tarn::explorer
