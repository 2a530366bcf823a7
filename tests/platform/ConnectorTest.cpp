// The controller connector: what it keeps, the calls it reports, and an installed double.
#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {
namespace {

// The tests call the connector through its client interfaces and check it through host-side
// functions such as heldErrorHandler, failNext and nextRequestAnswer. A call goes to the call
// observer first and then takes effect; a request for a system state may then be answered through
// the held client, if an answer is armed. Held objects, armed failures, observers and the
// installed connector outlast a single call and are shared by the tests, so the fixture clears
// them afterwards.
class MockErrorHandler : public IErrorHandler {
public:
    MOCK_METHOD(void, setClient, (std::shared_ptr<IErrorHandlerClient>), (override));
    MOCK_METHOD(void, softswitchPressed, (), (override));
    MOCK_METHOD(void, raiseControllerError, (int), (override));
    MOCK_METHOD(void, clearControllerError, (int), (override));
    MOCK_METHOD(void, preparedForOff, (), (override));
    MOCK_METHOD(void, requestSystemState, (SystemState), (override));
};

class MockControllerStateClient : public IControllerStateClient {
public:
    MOCK_METHOD(void, raiseControllerError, (int), (override));
    MOCK_METHOD(void, notifyDeviceState, (std::int32_t, std::int32_t), (override));
    MOCK_METHOD(void, notifySystemState, (SystemState), (override));
};

// Without expectations its methods return gmock's defaults, an empty name and null pointers, so a
// real name or a controller state can only have come from the built-in connector.
class MockConnector : public IConnector {
public:
    MOCK_METHOD(std::string, connectorName, (), (const, override));
    MOCK_METHOD(void, setErrorHandler, (std::shared_ptr<IErrorHandler>), (override));
    MOCK_METHOD(std::shared_ptr<IErrorHandler>, getErrorHandler, (), (const, override));
    MOCK_METHOD(std::shared_ptr<IControllerState>, getControllerState, (), (override));
};

class ConnectorTest : public ::testing::Test {
protected:
    // The observers set in the tests capture locals by reference, which are gone once the test
    // body has returned, so they must not stay set for the next test.
    void TearDown() override {
        resetConnector();
        setConnectorCallObserver({});
        setRequestAnswerObserver({});
        setConnector(nullptr);
    }
};

TEST_F(ConnectorTest, KeepsTheServerAndTheControllerStateClientUntilReset) {
    EXPECT_EQ(IConnector::getConnector(), IConnector::getConnector());
    auto server = std::make_shared<MockErrorHandler>();
    auto client = std::make_shared<MockControllerStateClient>();
    // Weak pointers watch the two doubles without adding to the holders that the expiry checks at
    // the end depend on.
    const std::weak_ptr<IErrorHandler> watchedServer = server;
    const std::weak_ptr<IControllerStateClient> watchedClient = client;

    IConnector::getConnector()->setErrorHandler(server);
    IConnector::getConnector()->getControllerState()->setClient(client);
    EXPECT_EQ(heldErrorHandler(), server);
    EXPECT_EQ(IConnector::getConnector()->getErrorHandler(), server);
    EXPECT_EQ(heldControllerStateClient(), client);

    // The host reaches the server as the client would.
    EXPECT_CALL(*server, softswitchPressed());
    heldErrorHandler()->softswitchPressed();

    // The test gives up its own references first, leaving the connector's as the last ones. If
    // these were kept, the weak pointers could not expire, whatever the reset did.
    server.reset();
    client.reset();
    resetConnector();
    EXPECT_EQ(heldErrorHandler(), nullptr);
    EXPECT_EQ(heldControllerStateClient(), nullptr);
    EXPECT_TRUE(watchedServer.expired());
    EXPECT_TRUE(watchedClient.expired());
}

TEST_F(ConnectorTest, TheObserverHearsEachCallBeforeItIsActedOn) {
    std::vector<ConnectorCall> calls;
    std::vector<bool> serverHeld;
    setConnectorCallObserver([&](const ConnectorCall& call) {
        calls.push_back(call);
        // Asking from inside the observer shows the state before the call takes effect:
        // setErrorHandler itself gives false, the four calls after it give true.
        serverHeld.push_back(heldErrorHandler() != nullptr);
    });
    const auto connector = IConnector::getConnector();
    connector->setErrorHandler(std::make_shared<MockErrorHandler>());
    connector->getControllerState()->setClient(std::make_shared<MockControllerStateClient>());
    connector->getControllerState()->requestSystemState(SystemStateService);
    connector->getControllerState()->requestSystemState(static_cast<SystemState>(42));
    connector->getControllerState()->requestEngineReboot();

    // Stops here on a wrong count, since the lines below index into the list. The four
    // getControllerState lookups are not among the five calls.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, ConnectorCall::Kind::SetErrorHandler);
    EXPECT_EQ(calls[1].kind, ConnectorCall::Kind::SetClient);
    EXPECT_EQ(calls[2].kind, ConnectorCall::Kind::RequestSystemState);
    EXPECT_EQ(calls[2].state, SystemStateService);
    EXPECT_EQ(calls[3].state, static_cast<SystemState>(42));
    EXPECT_EQ(calls[4].kind, ConnectorCall::Kind::RequestEngineReboot);
    EXPECT_EQ(serverHeld, (std::vector<bool>{false, true, true, true, true}));
}

TEST_F(ConnectorTest, GetConnectorHandsOutTheInstalledConnectorUntilItIsRemoved) {
    const auto connector = std::make_shared<MockConnector>();
    setConnector(connector);
    EXPECT_EQ(IConnector::getConnector(), connector);
    setConnector(nullptr);
    EXPECT_EQ(IConnector::getConnector()->connectorName(), "Dalt_Mirel2.connector");
}

// Each lookup fails once, then answers as before; getConnector also when a connector is
// installed, and a reset disarms both.
TEST_F(ConnectorTest, AFailedLookupAnswersNothingOnceAndResetDisarmsIt) {
    failNext(Lookup::GetControllerState);
    // Arming twice is the same as arming once: the second lookup below already succeeds.
    failNext(Lookup::GetControllerState);
    // Asking does not use the failure up, as the lookup on the next line still fails.
    EXPECT_TRUE(failsNext(Lookup::GetControllerState));
    EXPECT_EQ(IConnector::getConnector()->getControllerState(), nullptr);
    EXPECT_FALSE(failsNext(Lookup::GetControllerState));
    EXPECT_NE(IConnector::getConnector()->getControllerState(), nullptr);

    setConnector(std::make_shared<::testing::NiceMock<MockConnector>>());
    failNext(Lookup::GetConnector);
    EXPECT_EQ(IConnector::getConnector(), nullptr);
    EXPECT_NE(IConnector::getConnector(), nullptr);

    failNext(Lookup::GetConnector);
    failNext(Lookup::GetControllerState);
    resetConnector();
    // The double must go before the last check, because its getControllerState would return null
    // by default and look like a failed lookup.
    setConnector(nullptr);
    EXPECT_NE(IConnector::getConnector(), nullptr);
    EXPECT_NE(IConnector::getConnector()->getControllerState(), nullptr);
}

// An armed answer notifies the held client from inside the next request, before it returns and
// after the request is observed; the request after it is not answered.
TEST_F(ConnectorTest, AnArmedAnswerNotifiesFromInsideTheNextRequestOnly) {
    struct Case {
        RequestAnswer answer;
        SystemState notified;
    };
    // Both rounds request standby. Echo answers with the requested state, Given with the state
    // stored in the answer, here reboot.
    const Case cases[] = {
        {{RequestAnswer::Kind::Echo}, SystemStateStandby},
        {{RequestAnswer::Kind::Given, SystemStateReboot}, SystemStateReboot},
    };
    for (const Case& test : cases) {
        std::vector<std::string> heard;
        setConnectorCallObserver([&](const ConnectorCall&) { heard.emplace_back("request"); });
        setRequestAnswerObserver(
            [&](SystemState state) { heard.push_back("answer " + std::to_string(state)); });
        const auto client = std::make_shared<MockControllerStateClient>();
        const auto service = IConnector::getConnector()->getControllerState();
        service->setClient(client);
        // setClient is reported to the call observer too and would leave a "request" in front of
        // the expected list.
        heard.clear();
        answerNextRequest(test.answer);
        EXPECT_CALL(*client, notifySystemState(test.notified)).WillOnce([&] {
            heard.emplace_back("notified");
        });

        service->requestSystemState(SystemStateStandby);
        service->requestSystemState(SystemStateStandby);
        EXPECT_EQ(heard, (std::vector<std::string>{"request", "answer " + std::to_string(test.notified),
                                                   "notified", "request"}));
        EXPECT_EQ(nextRequestAnswer().kind, RequestAnswer::Kind::None);
        // Drops the connector's hold on the client, so that the double is destroyed at the end of
        // the round and gmock checks its expectation there.
        resetConnector();
    }
}

// With no client to notify the answer is spent all the same; a reset disarms one.
TEST_F(ConnectorTest, AnAnswerWithoutAClientIsSpentAndResetDisarmsIt) {
    const auto service = IConnector::getConnector()->getControllerState();
    answerNextRequest({RequestAnswer::Kind::Echo});
    service->requestSystemState(SystemStateStandby);
    EXPECT_EQ(nextRequestAnswer().kind, RequestAnswer::Kind::None);

    answerNextRequest({RequestAnswer::Kind::Given, SystemStateShutdown});
    // Reading the armed answer leaves it armed, so the None after the reset is the reset's doing.
    EXPECT_EQ(nextRequestAnswer().kind, RequestAnswer::Kind::Given);
    resetConnector();
    EXPECT_EQ(nextRequestAnswer().kind, RequestAnswer::Kind::None);
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel
