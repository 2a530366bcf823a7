#include "HandlerRun.h"

#include <TranscriptSteps.h>
#include <errorhandler.h>

#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarn::explorer {

namespace {

namespace welt = iface::welt;
namespace dalt_mirel = dvcprx::dalt_mirel;
using promises::ErrorSet;
using promises::Inbound;
using promises::Outbound;

ErrorSet setOf(welt::SetId set) {
    return set == welt::SetId::Primary ? ErrorSet::Primary : ErrorSet::Secondary;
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
    observed.kind = Outbound::Kind::ControllerCall;
    if (call.kind == Kind::RequestSystemState) {
        observed.kind = Outbound::Kind::RequestSystemState;
        observed.state = call.state;
    } else if (call.kind == Kind::RequestEngineReboot) {
        observed.kind = Outbound::Kind::RequestEngineReboot;
    }
    return observed;
}

std::optional<Outbound> setCall(const welt::Call& call) {
    Outbound observed;
    observed.set = setOf(call.set);
    if (call.kind == welt::Call::Kind::AddError) {
        observed.kind = Outbound::Kind::AddError;
        observed.type = call.error.getType();
        observed.code = call.error.getCode();
        observed.mri = call.error.getMri();
        return observed;
    }
    if (call.kind == welt::Call::Kind::RemoveErrors) {
        observed.kind = Outbound::Kind::RemoveErrors;
        observed.type = call.type;
        observed.anyCode = !call.code.hasValue();
        observed.code = call.code.hasValue() ? call.code.value() : std::string();
        return observed;
    }
    return std::nullopt;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "explorer: %s\n", what);
    std::abort();
}

} // namespace

Observations::Observations() {
    dalt_mirel::setConnectorCallObserver(
        [this](const dalt_mirel::ConnectorCall& call) { add(connectorCall(call)); });
    welt::setCallObserver([this](const welt::Call& call) {
        if (auto observed = setCall(call)) {
            add(std::move(*observed));
        }
    });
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
}

std::vector<Outbound> Observations::take() {
    std::vector<Outbound> calls;
    calls.swap(mCalls);
    return calls;
}

HandlerRun::HandlerRun(Observations& observations)
    : mObservations(observations), mActiveObject(std::make_shared<QueueActiveObject>()),
      mClient(std::make_shared<RecordingClient>(observations)) {}

HandlerRun::~HandlerRun() {
    tearDown();
}

std::optional<promises::Breach> HandlerRun::play(const std::string& command) {
    promises::RunStep step = promises::stepFromLines(command, {});
    execute(command, step.inbound);
    mActiveObject->runUntilIdle();
    step.outbound = mObservations.take();
    return mChecker.check(step);
}

// The steps run as the module object runs them: a task on the active object that confirms the
// step after its work.
void HandlerRun::runStep(void (dalt_mirel::ErrorHandler::*step)(), Inbound::Kind kind) {
    mActiveObject->post([this, step, kind] {
        ((*mHandler).*step)();
        Outbound confirm;
        confirm.kind = Outbound::Kind::Confirm;
        confirm.step = kind;
        mObservations.add(std::move(confirm));
    });
}

void HandlerRun::execute(const std::string& command, const Inbound& inbound) {
    using Kind = Inbound::Kind;
    const auto server = dalt_mirel::heldErrorHandler();
    const auto controller = dalt_mirel::heldControllerStateClient();
    switch (inbound.kind) {
    case Kind::Init:
        mHandler = std::make_shared<dalt_mirel::ErrorHandler>(mActiveObject);
        mActiveObject->post([this] {
            Outbound confirm;
            confirm.kind = Outbound::Kind::Confirm;
            confirm.step = Kind::Init;
            mObservations.add(std::move(confirm));
        });
        return;
    case Kind::Register:
        return runStep(&dalt_mirel::ErrorHandler::registerHandler, Kind::Register);
    case Kind::Connect:
        return runStep(&dalt_mirel::ErrorHandler::connectHandler, Kind::Connect);
    case Kind::Stop:
        mStopped = true;
        return runStep(&dalt_mirel::ErrorHandler::stopHandler, Kind::Stop);
    case Kind::Client:
        return server->setClient(mClient);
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
    default:
        return setErrors(command);
    }
}

// "errors SET [TYPE:CODE:MRI ...]"
void HandlerRun::setErrors(const std::string& command) {
    std::istringstream words(command);
    std::string keyword;
    std::string set;
    words >> keyword >> set;
    if (keyword != "errors") {
        fail("a letter that is no call");
    }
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
    welt::setErrors(set == "secondary" ? welt::SetId::Secondary : welt::SetId::Primary, errors);
}

// The handler and its statechart hold each other; releasing the stopped statechart lets both go.
void HandlerRun::tearDown() {
    if (!mHandler) {
        return;
    }
    if (!mStopped) {
        mActiveObject->post([this] { mHandler->stopHandler(); });
    }
    mActiveObject->post([this] {
        mHandler->disconnectHandler();
        mHandler->releaseStateMachine();
    });
    mActiveObject->runUntilIdle();
    dalt_mirel::resetConnector();
    welt::reset();
    mObservations.take();
    const std::weak_ptr<dalt_mirel::ErrorHandler> handler = mHandler;
    mHandler.reset();
    if (!handler.expired()) {
        fail("the handler outlived its run");
    }
}

} // namespace tarn::explorer
