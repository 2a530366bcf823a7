#include "ModuleRun.h"

#include "ChartKey.h"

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
using promises::ErrorSet;
using promises::Inbound;
using promises::Outbound;

ErrorSet setOf(welt::SetId set) {
    return set == welt::SetId::Primary ? ErrorSet::Primary : ErrorSet::Secondary;
}

welt::SetId setIdOf(const std::string& name) {
    return name == "secondary" ? welt::SetId::Secondary : welt::SetId::Primary;
}

// The client as the module sees it: every call becomes an observation.
class RecordingClient : public dalt_mirel::IErrorHandlerClient {
public:
    explicit RecordingClient(Observations& observations) : mObservations(observations) {}

    void softswitchUnconsumed() override { add(Outbound::Kind::SoftswitchUnconsumed); }
    void prepareForOff() override { add(Outbound::Kind::PrepareForOff); }
    void setErrorPresent(bool present) override {
        Outbound call;
        call.kind = Outbound::Kind::SetErrorPresent;
        call.present = present;
        mObservations.add(std::move(call));
    }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        Outbound call;
        call.kind = Outbound::Kind::NotifyDeviceState;
        call.first = first;
        call.second = second;
        mObservations.add(std::move(call));
    }
    void notifySystemState(dalt_mirel::SystemState state) override {
        Outbound call;
        call.kind = Outbound::Kind::NotifySystemState;
        call.state = state;
        mObservations.add(std::move(call));
    }

private:
    void add(Outbound::Kind kind) {
        Outbound call;
        call.kind = kind;
        mObservations.add(std::move(call));
    }

    Observations& mObservations;
};

Outbound connectorCall(const dalt_mirel::ConnectorCall& call) {
    using Kind = dalt_mirel::ConnectorCall::Kind;
    Outbound observed;
    switch (call.kind) {
    case Kind::SetErrorHandler:
    case Kind::SetClient:
        observed.kind = Outbound::Kind::ControllerCall;
        break;
    case Kind::RequestSystemState:
        observed.kind = Outbound::Kind::RequestSystemState;
        observed.state = call.state;
        break;
    case Kind::RequestEngineReboot:
        observed.kind = Outbound::Kind::RequestEngineReboot;
        break;
    }
    return observed;
}

Outbound setCall(const welt::Call& call) {
    Outbound observed;
    observed.set = setOf(call.set);
    switch (call.kind) {
    case welt::Call::Kind::OpenErrorSet:
        observed.kind = Outbound::Kind::OpenErrorSet;
        observed.set = ErrorSet::Primary;
        break;
    case welt::Call::Kind::OpenSecondaryErrorSet:
        observed.kind = Outbound::Kind::OpenErrorSet;
        observed.set = ErrorSet::Secondary;
        break;
    case welt::Call::Kind::Subscribe:
        observed.kind = Outbound::Kind::Subscribe;
        break;
    case welt::Call::Kind::AddError:
        observed.kind = Outbound::Kind::AddError;
        observed.type = call.error.getType();
        observed.code = call.error.getCode();
        observed.mri = call.error.getMri();
        break;
    case welt::Call::Kind::RemoveErrors:
        observed.kind = Outbound::Kind::RemoveErrors;
        observed.type = call.type;
        observed.anyCode = !call.code.hasValue();
        observed.code = call.code.hasValue() ? call.code.value() : std::string();
        break;
    }
    return observed;
}

Inbound::Kind stepOf(vusk::Confirmation confirmation) {
    switch (confirmation) {
    case vusk::Confirmation::InitModule:
        return Inbound::Kind::Init;
    case vusk::Confirmation::RegisterModule:
        return Inbound::Kind::Register;
    case vusk::Confirmation::ConnectModule:
        return Inbound::Kind::Connect;
    case vusk::Confirmation::StopModule:
        return Inbound::Kind::Stop;
    case vusk::Confirmation::DisconnectModule:
        return Inbound::Kind::Disconnect;
    }
    return Inbound::Kind::Other;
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

Observations::Observations() {
    vusk::setConfirmationListener([this](vusk::Module&, vusk::Confirmation confirmation) {
        Outbound confirm;
        confirm.kind = Outbound::Kind::Confirm;
        confirm.step = stepOf(confirmation);
        add(std::move(confirm));
    });
    dalt_mirel::setConnectorCallObserver(
        [this](const dalt_mirel::ConnectorCall& call) { add(connectorCall(call)); });
    welt::setCallObserver([this](const welt::Call& call) { add(setCall(call)); });
    welt::setReportObserver(
        [this](welt::SetId set, const std::string&, int, const std::vector<welt::Error>& errors) {
            Outbound report;
            report.kind = Outbound::Kind::Report;
            report.set = setOf(set);
            for (const welt::Error& error : errors) {
                report.types.push_back(error.getType());
            }
            add(std::move(report));
        });
    // Fatal records are written whatever the levels; a run has no use for any record.
    fen::rask::setLevels("none");
    fen::rask::setSink([](const fen::rask::Record&) {});
}

Observations::~Observations() {
    fen::rask::setSink({});
    welt::setReportObserver({});
    welt::setCallObserver({});
    dalt_mirel::setConnectorCallObserver({});
    vusk::setConfirmationListener({});
}

std::vector<Outbound> Observations::take() {
    std::vector<Outbound> calls;
    calls.swap(mCalls);
    return calls;
}

// The module object takes its active object from the factory installed while it is built.
ModuleRun::ModuleRun(Observations& observations)
    : mObservations(observations), mActiveObject(std::make_shared<QueueActiveObject>()),
      mClient(std::make_shared<RecordingClient>(observations)) {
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
