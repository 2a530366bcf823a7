/*
 * Brings the module up in this process and lets benchmarks follow its traffic through counters.
 * Loading installs the listeners, loads the library while watching for its active object, runs the
 * lifecycle steps one by one, then attaches a counting client to the server that the module gave
 * the connector. Callbacks advance counters at namespace scope, and the accessors return
 * references to them. A start has to succeed before errors are reported; finish() stops and
 * disconnects the module.
 */
#include "ModuleSession.h"

#include "Threads.h"

#include <RecordingClient.h>
#include <fen_rask_host.h>

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <cstdint>
#include <vector>

namespace tarn::bench {

using namespace dvcprx::dalt_mirel;
namespace welt = iface::welt;

namespace {

// These counters are never reset, so a waiter works out its target from the current count.
// Progress advances by a load and a store, not by one atomic addition, so each counter relies on
// its callbacks coming from one thread at a time.
Progress gRequests;
ModuleSession::ClientCalls gClientCalls;
Progress gConfirmations;

welt::Error countedError() {
    welt::Error error;
    error.setType(welt::ErrorType{2});
    error.setMri("/bench");
    error.setCode("1");
    return error;
}

// Runs one lifecycle step and waits for its confirmation.
bool step(iface::vusk::IModule& module, void (iface::vusk::IModule::*operation)(), const char* name,
          std::string& error) {
    // The target is fixed before the operation is called, because the confirmation may arrive
    // before the wait begins. With two confirmations counted, the step waits for the third;
    // reading the count afterwards could give three and a wait for a fourth that never comes. The
    // listener does not tell confirmations apart, so steps must not overlap.
    const long confirmed = gConfirmations.count() + 1;
    (module.*operation)();
    if (!gConfirmations.waitFor(confirmed)) {
        error = std::string("the module did not confirm ") + name;
        return false;
    }
    return true;
}

} // namespace

// Counts what it hears and, like a real client, answers prepareForOff at once. It counts in its
// own members rather than from the recording client's records: a record per call would add its
// making to the module's figures. A notification it does not count is the recording client's,
// which keeps nothing here.
class ModuleSession::Client : public calls::RecordingClient {
public:
    // The client keeps a bare reference, so the server has to outlive it.
    explicit Client(IErrorHandler& server) : RecordingClient({}), mServer(server) {}

    void softswitchUnconsumed() override { gClientCalls.softswitchUnconsumed.advance(); }
    void prepareForOff() override {
        // Counted before the answer, so the call is already on record when the server acts on
        // preparedForOff().
        gClientCalls.prepareForOff.advance();
        mServer.preparedForOff();
    }
    void setErrorPresent(bool present) override {
        (present ? gClientCalls.errorPresent : gClientCalls.errorGone).advance();
    }
    void notifyDeviceState(std::int32_t, std::int32_t) override { gClientCalls.deviceStates.advance(); }
    void notifySystemState(SystemState) override { gClientCalls.notifications.advance(); }

private:
    IErrorHandler& mServer;
};

ModuleSession& ModuleSession::instance() {
    static ModuleSession session;
    return session;
}

bool ModuleSession::start(std::string& error) {
    return instance().load(error);
}

bool ModuleSession::startQuietly(std::string& error) {
    // Pinning, the discarding sink and the trace level are set before the module loads, so they
    // already hold for whatever it does or traces while loading.
    threads::pinProducer();
    fen::rask::setSink([](const fen::rask::Record&) {});
    fen::rask::setLevels(kTraceOff);
    return start(error);
}

// Each failure returns false with error filled in and leaves in place what was set up before it.
bool ModuleSession::load(std::string& error) {
    // Installed before the library loads, so that no confirmation or request can precede its
    // listener. Of the connector's calls only system state requests are counted; the others would
    // falsify the targets of those who wait on requestsArrived().
    iface::vusk::setConfirmationListener(
        [](iface::vusk::Module&, iface::vusk::Confirmation) { gConfirmations.advance(); });
    setConnectorCallObserver([](const ConnectorCall& call) {
        if (call.kind == ConnectorCall::Kind::RequestSystemState) {
            gRequests.advance();
        }
    });

    // The module creates its active object while it loads; the session keeps a reference to it
    // (to hold it at a gate, Gate.h). The library stays loaded until the process ends.
    {
        // The watch has to exist before the library loads to see the active object being created,
        // and lock() takes the session's own reference before the watch goes out of scope.
        const hostkit::ActiveObjectWatch watch(hostkit::ActiveObjectWatch::Keeping::UntilReleased);
        mLibrary = hostkit::ModuleLibrary::load(hostkit::ModuleLibrary::besideProgram(), error);
        mActiveObject = watch.lastCreated().lock();
    }
    if (!mLibrary) {
        return false;
    }
    mModule = mLibrary->getModule(kModuleName);
    if (mModule == nullptr) {
        error = std::string("GetVuskModule knows no module \"") + kModuleName + "\"";
        return false;
    }
    if (!mActiveObject) {
        error = "the module created no active object while it loaded";
        return false;
    }

    using iface::vusk::IModule;
    // The short-circuit keeps the order: a step is started only once the one before it has been
    // confirmed, and the first that times out leaves its name in error.
    if (!step(*mModule, &IModule::initModule, "initModule", error) ||
        !step(*mModule, &IModule::registerModule, "registerModule", error) ||
        !step(*mModule, &IModule::connectModule, "connectModule", error)) {
        return false;
    }
    mServer = heldErrorHandler();
    if (!mServer) {
        error = "the module handed no server to the connector";
        return false;
    }
    mClient = std::make_shared<Client>(*mServer);
    mServer->setClient(mClient);
    // Lets the work that attaching the client sets off run out, so that it does not fall into the
    // first measurement.
    waitUntilQuiet();
    return true;
}

void ModuleSession::finish() {
    ModuleSession& session = instance();
    if (session.mModule == nullptr) {
        return;
    }
    using iface::vusk::IModule;
    // Shutdown goes on even if a step is not confirmed: stopModule may time out after ten seconds
    // and disconnectModule is still attempted.
    std::string ignored;
    step(*session.mModule, &IModule::stopModule, "stopModule", ignored);
    step(*session.mModule, &IModule::disconnectModule, "disconnectModule", ignored);
    waitUntilQuiet();
}

const Progress& ModuleSession::requestsArrived() const {
    return gRequests;
}

const Progress& ModuleSession::notificationsArrived() const {
    return gClientCalls.notifications;
}

// The counts run on for the whole process, so a caller interested in one stretch of work compares
// them with their values at its start.
const ModuleSession::ClientCalls& ModuleSession::clientCalls() const {
    return gClientCalls;
}

void ModuleSession::reportError() {
    // Built on the first call and reused, so that later reports do not include the making of the
    // error and its strings in what is measured.
    static const std::vector<welt::Error> oneError{countedError()};
    welt::setErrors(welt::SetId::Primary, oneError);
}

void ModuleSession::reportNoError() {
    // The absence of errors is reported as an empty list that replaces the primary set.
    static const std::vector<welt::Error> none;
    welt::setErrors(welt::SetId::Primary, none);
}

void ModuleSession::waitUntilQuiet() {
    iface::ao::waitUntilIdle();
}

} // namespace tarn::bench
