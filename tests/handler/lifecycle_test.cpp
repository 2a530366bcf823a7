// The four lifecycle steps: what each one hands out or asks for, in order, and what is left after.
#include "handler_fixture.h"

#include <records.h>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::InSequence;
using ::testing::IsEmpty;
using ::testing::NotNull;
using ::testing::StrictMock;

// Drives one handler through register, connect, stop and disconnect, and judges each step by the
// mocks it calls, the machine's recorded events and the reference counts left behind. Stop and
// disconnect go through run, which puts them on the active object. Expectations are set before the
// step they watch, and the steps build on each other, so a test takes only as many as it needs.
class LifecycleTest : public HandlerTest {};

TEST_F(LifecycleTest, RegisterStartsTheMachineAndHandsOneServerToTheConnector) {
    EXPECT_CALL(*mConnector, setErrorHandler(NotNull())).Times(1);

    registerHandler();

    EXPECT_NE(dynamic_cast<ErrorHandler::ErrorHandlerServer*>(mServer.get()), nullptr);
    // The machine waits in NoErrorPresent: a press comes back to the client as unconsumed.
    registerClient();
    // The press also proves that the client was found, since a missing one would add a
    // clientNotSet record to the fatal texts checked below.
    EXPECT_CALL(*mClient, softswitchUnconsumed()).Times(1);
    mServer->softswitchPressed();
    settle();
    EXPECT_EQ(stateAfterLastEvent(), "Container::NoErrorPresent");
    EXPECT_THAT(fatalTexts(), IsEmpty());
}

// Everything is opened before the first subscription, which cannot be withdrawn.
TEST_F(LifecycleTest, ConnectOpensEverythingThenSubscribesOneClientToEachSetAndHandsOneToTheControllerState) {
    registerHandler();
    {
        // The sequence binds the expectations created while this object lives and still holds
        // after the block ends, so connectHandler can run outside it. A subscribe that came before
        // getControllerState would fail here.
        InSequence order;
        EXPECT_CALL(*mWelt, openErrorSet("DaltErrorHandler"));
        EXPECT_CALL(*mWelt, openSecondaryErrorSet("DaltErrorHandler"));
        EXPECT_CALL(*mConnector, getControllerState());
        EXPECT_CALL(*mErrorSet, subscribe("DaltErrorHandler", NotNull()));
        EXPECT_CALL(*mSecondaryErrorSet, subscribe("DaltErrorHandler", NotNull()));
        EXPECT_CALL(*mControllerState, setClient(NotNull()));
    }

    connectHandler();

    const auto primary = std::dynamic_pointer_cast<ErrorHandler::WeltErrorClient>(mPrimarySubscriber);
    const auto secondary = std::dynamic_pointer_cast<ErrorHandler::WeltErrorClient>(mSecondarySubscriber);
    // The casts give null for another type, so these must end the test before mPrimary is read
    // through them.
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(primary->mPrimary);
    EXPECT_FALSE(secondary->mPrimary);
    EXPECT_NE(dynamic_cast<ErrorHandler::ControllerStateClient*>(mControllerStateClient.get()), nullptr);
}

TEST_F(LifecycleTest, StopBringsTheMachineToStoppedAndLeavesTheConnections) {
    registerAndConnect();
    // A strict mock with no expectations fails the test on any call, so the stop must not notify
    // the client.
    const auto client = std::make_shared<StrictMock<MockClient>>();
    mServer->setClient(client);
    settle();

    run([this] { mHandler->stopHandler(); });

    EXPECT_THAT(processedEvents(), ElementsAre("EvStop"));
    EXPECT_EQ(stateAfterLastEvent(), "Stopped");
    // The connection is shown by use: an error raised after the stop still reaches the primary
    // set.
    EXPECT_CALL(*mErrorSet, addError(_)).Times(1);
    mServer->raiseControllerError(1);
    settle();
}

TEST_F(LifecycleTest, DisconnectDropsClientSetsAndSubscribersAndKeepsTheStoppedMachine) {
    registerHandler();
    // Counts are taken before connecting, so that whatever the fixture and the registration hold
    // is part of the baseline.
    const auto weltUses = mWelt.use_count();
    const auto errorSetUses = mErrorSet.use_count();
    const auto secondaryErrorSetUses = mSecondaryErrorSet.use_count();
    const auto clientUses = mClient.use_count();
    connectHandler();
    registerClient();
    run([this] { mHandler->stopHandler(); });
    // Without these two checks the later ones could pass although connecting had never taken a
    // reference. The subscriber's 2 is the fixture's own pointer plus one other owner, and it must
    // fall to 1.
    ASSERT_EQ(mWelt.use_count(), weltUses + 1);
    ASSERT_EQ(mPrimarySubscriber.use_count(), 2);

    run([this] { mHandler->disconnectHandler(); });

    EXPECT_EQ(mWelt.use_count(), weltUses);
    EXPECT_EQ(mErrorSet.use_count(), errorSetUses);
    EXPECT_EQ(mSecondaryErrorSet.use_count(), secondaryErrorSetUses);
    EXPECT_EQ(mClient.use_count(), clientUses);
    EXPECT_EQ(mPrimarySubscriber.use_count(), 1);
    EXPECT_EQ(mSecondarySubscriber.use_count(), 1);
    // The machine is still there to take what the controller still reports.
    mControllerStateClient->notifySystemState(SystemStateStandby);
    settle();
    EXPECT_EQ(processedEvents().back(), "EvNotifySystemState");
    EXPECT_EQ(stateAfterLastEvent(), "Stopped");
}

// registerHandler is left out, so there is no machine although the connection works.
TEST_F(LifecycleTest, WithoutMachineStopAndEventsAreReportedAndDropped) {
    run([this] { mHandler->stopHandler(); });
    connectHandler();
    mControllerStateClient->notifySystemState(SystemStateStandby);
    deliver(mPrimarySubscriber, {errorOfType(2)});

    // One record each for the stop, the notified state and the delivered error, in that order.
    EXPECT_THAT(fatalTexts(), ElementsAre(records::machineNotSet.text, records::machineNotSet.text,
                                          records::machineNotSet.text));
    EXPECT_THAT(processedEvents(), IsEmpty());
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
