#include "HandlerRun.h"

#include <RecordingClient.h>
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
using promises::Inbound;
using promises::Outbound;

// Aborts without unwinding, so it can also be called from tearDown, which runs inside the
// destructor.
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
    // The swap leaves mCalls empty, so each call is handed out once and belongs to a single step.
    calls.swap(mCalls);
    return calls;
}

// The client's callback keeps a reference to observations, which must therefore outlive the run.
HandlerRun::HandlerRun(Observations& observations)
    : mObservations(observations), mActiveObject(std::make_shared<QueueActiveObject>()),
      mClient(std::make_shared<calls::RecordingClient>(
          [&observations](const Outbound& call) { observations.add(call); })) {}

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
        // Added in the same task after the step returns, so the confirmation follows the calls
        // that the step itself made.
        mObservations.add(calls::call::confirm(kind));
    });
}

void HandlerRun::execute(const std::string& command, const Inbound& inbound) {
    using Kind = Inbound::Kind;
    // Looked up anew for each command, as earlier steps can change what is held. The cases from
    // Client to Clear require a held server, the three controller cases a held client.
    const auto server = dalt_mirel::heldErrorHandler();
    const auto controller = dalt_mirel::heldControllerStateClient();
    switch (inbound.kind) {
    case Kind::Init:
        mHandler = std::make_shared<dalt_mirel::ErrorHandler>(mActiveObject);
        mActiveObject->post([this] { mObservations.add(calls::call::confirm(Kind::Init)); });
        return;
    case Kind::Register:
        return runStep(&dalt_mirel::ErrorHandler::registerHandler, Kind::Register);
    case Kind::Connect:
        return runStep(&dalt_mirel::ErrorHandler::connectHandler, Kind::Connect);
    case Kind::Stop:
        // Noted here so that tearDown does not stop the handler a second time.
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
    // For example, "2:E17:motor:left" gives type 2, code "E17" and MRI "motor:left": the last
    // getline has no delimiter, so an MRI may itself contain colons.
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
    // Any set word other than "secondary" selects the primary set; a command that lists no errors
    // passes an empty list.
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
    // The queue runs in order, so this follows the stop posted above, if there was one.
    mActiveObject->post([this] {
        mHandler->disconnectHandler();
        mHandler->releaseStateMachine();
    });
    mActiveObject->runUntilIdle();
    dalt_mirel::resetConnector();
    welt::reset();
    // Drops the calls that the teardown caused, which would otherwise count towards the next run's
    // first step.
    mObservations.take();
    // The weak pointer watches without owning: if it has not expired after the reset, something
    // else still holds the handler.
    const std::weak_ptr<dalt_mirel::ErrorHandler> handler = mHandler;
    mHandler.reset();
    if (!handler.expired()) {
        fail("the handler outlived its run");
    }
}

} // namespace tarn::explorer
