// A client that goes while the machine waits for its answer to prepareForOff: replaced, emptied
// or disconnected, it will not answer, so the handler answers in its place and the error runs
// its course; a client that owes nothing leaves nothing to answer.
#include "handler_fixture.h"

#include <future>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::StrictMock;

class LeavingClientTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
        registerClient();
    }

    // The error's prepareForOff reaches mClient, which does not answer.
    void askClient() {
        EXPECT_CALL(*mClient, prepareForOff());
        deliver(mPrimarySubscriber, {errorOfType(2)});
        ASSERT_EQ(stateAfterLastEvent(), "Container::PrepareForOff");
        ::testing::Mock::VerifyAndClearExpectations(mClient.get());
    }

    // Makes the calls while the active object is held, so that their tasks queue in order before
    // any task that the first of them posts.
    static void callWhileHeld(const std::function<void()>& calls) {
        std::promise<void> gate;
        const std::shared_future<void> opened = gate.get_future().share();
        sharedActiveObject()->post([opened] { opened.wait(); });
        calls();
        gate.set_value();
        settle();
    }

    std::shared_ptr<StrictMock<MockClient>> mSecond = std::make_shared<StrictMock<MockClient>>();
};

struct Leaving {
    const char* name;
    std::function<void(IErrorHandler& server, ErrorHandler& handler)> leave;
};

void PrintTo(const Leaving& leaving, std::ostream* out) {
    *out << leaving.name;
}

class LeavingWhileAskedTest : public LeavingClientTest, public ::testing::WithParamInterface<Leaving> {
protected:
    void leave() {
        GetParam().leave(*mServer, *mHandler);
        settle();
    }
};

const Leaving leavings[] = {
    {"Emptied", [](IErrorHandler& server, ErrorHandler&) { server.setClient(nullptr); }},
    {"Replaced",
     [](IErrorHandler& server, ErrorHandler&) {
         server.setClient(std::make_shared<::testing::NiceMock<MockClient>>());
     }},
    {"Disconnected",
     [](IErrorHandler&, ErrorHandler& handler) {
         sharedActiveObject()->post([&handler] { handler.disconnectHandler(); });
     }},
};

// The error is held and left as on every other road: the old client's late answer is dropped,
// and the error's end brings the engine reboot and the last request.
TEST_P(LeavingWhileAskedTest, TheHandlerAnswersInItsPlaceAndTheErrorEndsAsUsual) {
    mServer->requestSystemState(SystemStateStandby);
    askClient();

    leave();
    EXPECT_THAT(processedEvents(), ElementsAre("EvRequestSystemState", "EvErrorAdded", "EvPreparedForOff"));
    EXPECT_EQ(stateAfterLastEvent(), "Container::ErrorPresent");

    mServer->preparedForOff();
    settle();
    EXPECT_EQ(stateAfterLastEvent(), "Container::ErrorPresent");

    {
        InSequence order;
        EXPECT_CALL(*mControllerState, requestEngineReboot());
        EXPECT_CALL(*mControllerState, requestSystemState(SystemStateStandby));
    }
    deliver(mPrimarySubscriber, {});
    EXPECT_EQ(stateAfterLastEvent(), "Container::NoErrorPresent");
}

INSTANTIATE_TEST_SUITE_P(Each, LeavingWhileAskedTest, ::testing::ValuesIn(leavings),
                         [](const ::testing::TestParamInfo<Leaving>& param) { return param.param.name; });

TEST_F(LeavingClientTest, ReplacingClientHearsTheErrorFromItsNextNotification) {
    askClient();

    const std::shared_ptr<CallLog> heard = registerListeningClient();
    deliver(mPrimarySubscriber, {});

    EXPECT_EQ(*heard,
              callsTo(calls::Party::Client, errorEntry() + errorExit(SystemStateSleep, SystemStateSleep)));
}

// The client changes while the error's prepareForOff is still queued: the new client is the one
// asked, and the machine waits for its answer.
TEST_F(LeavingClientTest, PrepareForOffStillQueuedReachesTheNewClientWhichIsAsked) {
    EXPECT_CALL(*mClient, prepareForOff()).Times(0);
    const auto heard = std::make_shared<CallLog>();
    callWhileHeld([this, heard] {
        mPrimarySubscriber->errorsChanged({errorOfType(2)});
        mServer->setClient(listeningClient(heard));
    });

    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded"));
    EXPECT_EQ(stateAfterLastEvent(), "Container::PrepareForOff");
    EXPECT_EQ(*heard, CallLog{ownerCall::prepareForOff()});

    mServer->preparedForOff();
    settle();
    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvPreparedForOff"));
    EXPECT_EQ(*heard, CallLog{ownerCall::prepareForOff()} + callsTo(calls::Party::Client, errorEntry()));
}

class AnsweredTest;

struct Answer {
    const char* name;
    void (AnsweredTest::*answer)();
};

void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.name;
}

class AnsweredTest : public LeavingClientTest, public ::testing::WithParamInterface<Answer> {
public:
    void answerWhenAsked() {
        askClient();
        mServer->preparedForOff();
        settle();
    }

    // The answer overtakes the question: the machine has gone on when prepareForOff arrives.
    void answerBeforeAsked() {
        EXPECT_CALL(*mClient, prepareForOff());
        callWhileHeld([this] {
            mPrimarySubscriber->errorsChanged({errorOfType(2)});
            mServer->preparedForOff();
        });
    }
};

const Answer answers[] = {
    {"WhenAsked", &AnsweredTest::answerWhenAsked},
    {"BeforeAsked", &AnsweredTest::answerBeforeAsked},
};

// An answered error leaves nothing owed: when the next error's prepareForOff is still queued as
// the client changes, the new client is asked and the machine waits for it.
TEST_P(AnsweredTest, NextErrorWaitsForTheNewClient) {
    (this->*GetParam().answer)();
    ASSERT_EQ(stateAfterLastEvent(), "Container::ErrorPresent");
    deliver(mPrimarySubscriber, {});

    EXPECT_CALL(*mSecond, prepareForOff());
    callWhileHeld([this] {
        mPrimarySubscriber->errorsChanged({errorOfType(2)});
        mServer->setClient(mSecond);
    });

    EXPECT_EQ(processedEvents().back(), "EvErrorAdded");
    EXPECT_EQ(stateAfterLastEvent(), "Container::PrepareForOff");
}

INSTANTIATE_TEST_SUITE_P(Each, AnsweredTest, ::testing::ValuesIn(answers),
                         [](const ::testing::TestParamInfo<Answer>& param) { return param.param.name; });

TEST_F(LeavingClientTest, ClientThatAnsweredOwesNothingWhenItGoes) {
    askClient();
    mServer->preparedForOff();
    settle();

    mServer->setClient(nullptr);
    settle();

    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvPreparedForOff"));
}

// A stopped machine waits for nothing: the disconnect after the stop hands it no answer.
TEST_F(LeavingClientTest, DisconnectAfterAStopWhilePreparingAnswersNothing) {
    askClient();
    run([this] { mHandler->stopHandler(); });

    run([this] { mHandler->disconnectHandler(); });

    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvStop"));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
