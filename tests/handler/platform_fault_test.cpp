// A platform whose services are not up yet answers with an empty pointer: each such answer is a
// fatal record naming the call, a step that needed it changes nothing and can run again, and a
// request that needed it is dropped.
#include "handler_fixture.h"

#include <records.h>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::NotNull;
using ::testing::Return;

class PlatformFaultTest : public HandlerTest {
protected:
    void TearDown() override {
        welt::reset();
        resetConnector();
        HandlerTest::TearDown();
    }

    void expectNothingSubscribedOrHandedOut() {
        EXPECT_CALL(*mErrorSet, subscribe(_, _)).Times(0);
        EXPECT_CALL(*mSecondaryErrorSet, subscribe(_, _)).Times(0);
        EXPECT_CALL(*mControllerState, setClient(_)).Times(0);
    }
};

TEST_F(PlatformFaultTest, RegisterWithoutConnectorIsReportedAndLeavesNothingSoThatItCanRunAgain) {
    failNext(Lookup::GetConnector);
    EXPECT_CALL(*mConnector, setErrorHandler(_)).Times(0);
    registerHandler();

    EXPECT_THAT(fatalTexts(), ElementsAre(records::noConnector.text));
    run([this] { EXPECT_FALSE(mHandler->registered()); });
    EXPECT_THAT(processedEvents(), IsEmpty());

    ::testing::Mock::VerifyAndClearExpectations(mConnector.get());
    EXPECT_CALL(*mConnector, setErrorHandler(NotNull()));
    registerHandler();
    run([this] { EXPECT_TRUE(mHandler->registered()); });
}

struct ConnectFault {
    const char* name;
    std::function<void(MockWelt&, MockConnector&)> arm;
    const char* record;
};

void PrintTo(const ConnectFault& fault, std::ostream* out) {
    *out << fault.name;
}

const ConnectFault connectFaults[] = {
    {"Connect", [](MockWelt&, MockConnector&) { welt::failNext(welt::Opening::Connect); },
     records::noConnection.text},
    {"OpenErrorSet",
     [](MockWelt& service, MockConnector&) {
         EXPECT_CALL(service, openErrorSet(_)).WillOnce(Return(nullptr));
     },
     records::noErrorSet.text},
    {"OpenSecondaryErrorSet",
     [](MockWelt& service, MockConnector&) {
         EXPECT_CALL(service, openSecondaryErrorSet(_)).WillOnce(Return(nullptr));
     },
     records::noSecondaryErrorSet.text},
    {"GetConnector", [](MockWelt&, MockConnector&) { failNext(Lookup::GetConnector); },
     records::noConnector.text},
    {"GetControllerState",
     [](MockWelt&, MockConnector& connector) {
         EXPECT_CALL(connector, getControllerState()).WillOnce(Return(nullptr));
     },
     records::noControllerState.text},
};

class ConnectFaultTest : public PlatformFaultTest, public ::testing::WithParamInterface<ConnectFault> {};

// Nothing is subscribed or handed out, since neither can be withdrawn; the connection is not
// kept, so that the handler counts as unconnected and the next connect starts afresh.
TEST_P(ConnectFaultTest, IsReportedChangesNothingAndTheNextConnectSucceeds) {
    registerHandler();
    GetParam().arm(*mWelt, *mConnector);
    expectNothingSubscribedOrHandedOut();

    connectHandler();

    EXPECT_THAT(fatalTexts(), ElementsAre(GetParam().record));
    run([this] {
        EXPECT_FALSE(mHandler->connected());
        EXPECT_EQ(mHandler->innerData().mErrorClient, nullptr);
        EXPECT_EQ(mHandler->innerData().mErrorSet, nullptr);
    });
    for (void* const mock : std::initializer_list<void*>{mWelt.get(), mConnector.get(), mErrorSet.get(),
                                                         mSecondaryErrorSet.get(), mControllerState.get()}) {
        ::testing::Mock::VerifyAndClearExpectations(mock);
    }

    EXPECT_CALL(*mErrorSet, subscribe("DaltErrorHandler", NotNull()));
    EXPECT_CALL(*mSecondaryErrorSet, subscribe("DaltErrorHandler", NotNull()));
    EXPECT_CALL(*mControllerState, setClient(NotNull()));
    connectHandler();
    run([this] { EXPECT_TRUE(mHandler->connected()); });
    EXPECT_THAT(fatalTexts(), ElementsAre(GetParam().record));
}

INSTANTIATE_TEST_SUITE_P(Each, ConnectFaultTest, ::testing::ValuesIn(connectFaults),
                         [](const ::testing::TestParamInfo<ConnectFault>& param) {
                             return param.param.name;
                         });

// The machine's requests ask for the connector anew each time: one that finds none is dropped,
// the next one goes through.
TEST_F(PlatformFaultTest, RequestWithoutConnectorOrServiceIsReportedAndDropped) {
    registerAndConnect();
    EXPECT_CALL(*mControllerState, requestSystemState(SystemStateStandby)).Times(0);
    EXPECT_CALL(*mControllerState, requestEngineReboot()).Times(0);

    failNext(Lookup::GetConnector);
    mHandler->requestSystemState(SystemStateStandby);
    settle();
    EXPECT_CALL(*mConnector, getControllerState()).WillOnce(Return(nullptr));
    mHandler->requestEngineReboot();
    settle();

    EXPECT_THAT(fatalTexts(), ElementsAre(records::noConnector.text, records::noControllerState.text));
    ::testing::Mock::VerifyAndClearExpectations(mConnector.get());
    ::testing::Mock::VerifyAndClearExpectations(mControllerState.get());
    EXPECT_CALL(*mControllerState, requestSystemState(SystemStateReboot));
    mHandler->requestSystemState(SystemStateReboot);
    settle();
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
