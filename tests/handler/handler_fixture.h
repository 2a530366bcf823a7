// Fixture of the error handler's tests: a handler on a real active object, with GoogleMock
// doubles for its client, the connector and its controller-state service, the error service and
// its two error sets, and the trace records collected.
//
// Lifecycle steps run as tasks on the active object (run); calls from outside are made on the
// test's own thread and the test then waits until the active object is idle (settle). The
// handler and its machine hold each other by design, so every handler is kept for the life of
// the process, reachable, and disconnected when its test ends.
#pragma once

#include <RecordingClient.h>
#include <error_present_calls.h>
#include <errorhandler.h>
#include <errorstate.h>

#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tarn::iface::welt {

inline void PrintTo(const Error& error, std::ostream* out) {
    *out << "Error{type " << static_cast<int>(error.getType()) << ", mri \"" << error.getMri()
         << "\", code \"" << error.getCode() << "\"}";
}

inline void PrintTo(const OptionalString& code, std::ostream* out) {
    *out << (code.hasValue() ? "\"" + code.value() + "\"" : std::string("<no code>"));
}

} // namespace tarn::iface::welt

namespace tarn::dvcprx::dalt_mirel::test {

namespace welt = tarn::iface::welt;
using ::testing::NiceMock;

// The recording client with its notifications mocked; one added to the interface is the
// recording client's, which keeps nothing here.
class MockClient : public tarn::calls::RecordingClient {
public:
    MockClient() : RecordingClient({}) {}

    MOCK_METHOD(void, softswitchUnconsumed, (), (override));
    MOCK_METHOD(void, prepareForOff, (), (override));
    MOCK_METHOD(void, setErrorPresent, (bool), (override));
    MOCK_METHOD(void, notifyDeviceState, (std::int32_t, std::int32_t), (override));
    MOCK_METHOD(void, notifySystemState, (SystemState), (override));
};

class MockControllerState : public IControllerState {
public:
    std::string serviceName() const override { return "test controller state"; }
    MOCK_METHOD(void, setClient, (std::shared_ptr<IControllerStateClient>), (override));
    MOCK_METHOD(void, requestSystemState, (SystemState), (override));
    MOCK_METHOD(void, requestEngineReboot, (), (override));
};

class MockConnector : public IConnector {
public:
    std::string connectorName() const override { return "test connector"; }
    MOCK_METHOD(void, setErrorHandler, (std::shared_ptr<IErrorHandler>), (override));
    MOCK_METHOD(std::shared_ptr<IErrorHandler>, getErrorHandler, (), (const, override));
    MOCK_METHOD(std::shared_ptr<IControllerState>, getControllerState, (), (override));
};

class MockErrorSet : public welt::IErrorSet {
public:
    MOCK_METHOD(void, subscribe, (const std::string&, std::shared_ptr<welt::IErrorClient>), (override));
    MOCK_METHOD(void, addError, (const welt::Error&), (override));
    MOCK_METHOD(void, removeErrors, (welt::ErrorType, const welt::OptionalString&), (override));
};

class MockWelt : public welt::IWelt {
public:
    std::string serviceName() const override { return "test error service"; }
    MOCK_METHOD(std::shared_ptr<welt::IErrorSet>, openErrorSet, (const std::string&), (override));
    MOCK_METHOD(std::shared_ptr<welt::IErrorSet>, openSecondaryErrorSet, (const std::string&), (override));
};

// One active object for all tests: the handlers that the tests keep hold it.
std::shared_ptr<tarn::iface::ao::IActiveObject> sharedActiveObject();

// Keeps a handler (and with it its machine) reachable until the process ends.
void keepForProcessLifetime(std::shared_ptr<ErrorHandler> handler);

welt::Error errorOfType(int type, const std::string& code = "1");

MATCHER(NoCode, "has no code") {
    return !arg.hasValue();
}
MATCHER_P(HasCode, text, "has the code " + std::string(text)) {
    return arg.hasValue() && arg.value() == text;
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a step on the active object and waits until everything it caused has run.
    void run(std::function<void()> step);
    // Waits until the active object has run every task queued so far and every task they posted.
    static void settle();

    void registerHandler();
    void connectHandler();
    void registerAndConnect();
    // Registers mClient through the server.
    void registerClient();
    // Registers a listening client through the server instead and returns what it hears.
    std::shared_ptr<CallLog> registerListeningClient();
    // A recording client that keeps what it hears, in order, in the log.
    static std::shared_ptr<IErrorHandlerClient> listeningClient(const std::shared_ptr<CallLog>& heard);

    // Brings the machine to ErrorPresent through a counted error on the first set and the
    // client's confirmation; the calls on the way are allowed and not checked.
    void enterErrorPresent();

    void deliver(const std::shared_ptr<welt::IErrorClient>& subscriber,
                 const std::vector<welt::Error>& errors);

    // Names of the events the machine has processed, in order, from its "Event processed [" lines.
    std::vector<std::string> processedEvents() const;
    // The first state path of the machine's last "Event processed [" line ("Container::ErrorPresent").
    std::string stateAfterLastEvent() const;
    bool hasProcessed(const std::string& event) const;
    std::vector<std::string> fatalTexts() const;
    std::vector<fen::rask::Record> fatalRecords() const;
    std::vector<std::string> traceMessages() const;
    void clearRecords();

    std::shared_ptr<ErrorHandler> mHandler;

    std::shared_ptr<NiceMock<MockClient>> mClient = std::make_shared<NiceMock<MockClient>>();
    std::shared_ptr<NiceMock<MockConnector>> mConnector = std::make_shared<NiceMock<MockConnector>>();
    std::shared_ptr<NiceMock<MockControllerState>> mControllerState =
        std::make_shared<NiceMock<MockControllerState>>();
    std::shared_ptr<NiceMock<MockWelt>> mWelt = std::make_shared<NiceMock<MockWelt>>();
    std::shared_ptr<NiceMock<MockErrorSet>> mErrorSet = std::make_shared<NiceMock<MockErrorSet>>();
    std::shared_ptr<NiceMock<MockErrorSet>> mSecondaryErrorSet = std::make_shared<NiceMock<MockErrorSet>>();

    // What the handler handed out, as the doubles received it.
    std::shared_ptr<IErrorHandler> mServer;
    std::shared_ptr<IControllerStateClient> mControllerStateClient;
    std::shared_ptr<welt::IErrorClient> mPrimarySubscriber;
    std::shared_ptr<welt::IErrorClient> mSecondarySubscriber;

private:
    mutable std::mutex mRecordsMutex;
    std::vector<fen::rask::Record> mRecords;
};

} // namespace tarn::dvcprx::dalt_mirel::test
