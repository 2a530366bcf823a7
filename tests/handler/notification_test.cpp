// What the handler sends out: the five notifications to its client, the requests to the
// controller-state service and the soft switch's clearing of the error sets, each from a task
// of its own after the event that caused it; and the registration of the client.
#include "handler_fixture.h"

#include <error_present_calls.h>
#include <records.h>
#include <tarnlang_trace_reading.h>

#include <atomic>
#include <future>
#include <mutex>
#include <utility>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using lang::textOf;

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::InvokeWithoutArgs;
using ::testing::IsEmpty;
using ::testing::StrictMock;

using Check = std::function<void()>;

// Each row pairs a call on the handler with the matching expectation on the client, so that one
// test body covers all five notifications. The check is run from inside the mocked call, which
// lets a test look at the moment of delivery. Later fixtures leave the table and follow whole
// event chains, comparing the machine's processed events with the calls, traces and fatal records
// that come out. Since calls leave in later tasks, the tests settle before they read any result.
struct Notification {
    const char* name;
    std::function<void(ErrorHandler&)> send;
    std::function<void(MockClient&, const Check&)> expect;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const Notification& notification, std::ostream* out) {
    *out << notification.name;
}

// The order of the rows matters: the instantiation for dropped notifications picks them by index
// and leaves out index 1, prepareForOff. A row inserted before the end shifts that choice.
const Notification notifications[] = {
    {"softswitchUnconsumed", [](ErrorHandler& handler) { handler.softswitchUnconsumed(); },
     [](MockClient& client, const Check& check) {
         EXPECT_CALL(client, softswitchUnconsumed()).WillOnce(InvokeWithoutArgs(check));
     }},
    {"prepareForOff", [](ErrorHandler& handler) { handler.prepareForOff(); },
     [](MockClient& client, const Check& check) {
         EXPECT_CALL(client, prepareForOff()).WillOnce(InvokeWithoutArgs(check));
     }},
    {"setErrorPresent", [](ErrorHandler& handler) { handler.setErrorPresent(true); },
     [](MockClient& client, const Check& check) {
         // InvokeWithoutArgs is needed because the check takes no parameters while this method
         // does. WillOnce also allows exactly one call, so a notification sent twice fails.
         EXPECT_CALL(client, setErrorPresent(true)).WillOnce(InvokeWithoutArgs(check));
     }},
    {"notifyDeviceState", [](ErrorHandler& handler) { handler.notifyDeviceState(7, -3); },
     [](MockClient& client, const Check& check) {
         // Two different values, one of them negative, show that the arguments arrive unchanged
         // and in their order.
         EXPECT_CALL(client, notifyDeviceState(7, -3)).WillOnce(InvokeWithoutArgs(check));
     }},
    {"notifySystemState", [](ErrorHandler& handler) { handler.notifySystemState(SystemStateStandby); },
     [](MockClient& client, const Check& check) {
         EXPECT_CALL(client, notifySystemState(SystemStateStandby)).WillOnce(InvokeWithoutArgs(check));
     }},
};

class NotificationTest : public HandlerTest, public ::testing::WithParamInterface<Notification> {};

// Sent from a task on the active object itself, the notification still reaches the client
// only after that task has ended.
TEST_P(NotificationTest, ReachesTheRegisteredClientInALaterTask) {
    const auto client = std::make_shared<StrictMock<MockClient>>();
    registerHandler();
    mServer->setClient(client);
    // The registration must be done before the send, or the notification could be judged against a
    // handler without client.
    settle();
    std::atomic<bool> stepDone{false};
    // If the handler called the client directly from send, stepDone would still be false here and
    // the check would fail.
    GetParam().expect(*client, [&stepDone] { EXPECT_TRUE(stepDone) << "called inside the sending task"; });

    run([this, &stepDone] {
        GetParam().send(*mHandler);
        stepDone = true;
    });

    EXPECT_THAT(fatalTexts(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Each, NotificationTest, ::testing::ValuesIn(notifications),
                         [](const ::testing::TestParamInfo<Notification>& param) {
                             return param.param.name;
                         });

// A suite of its own, because parameters are bound to a suite by name: it can take fewer rows, and
// the tests of NotificationTest are not run again for it.
class DroppedNotificationTest : public NotificationTest {};

TEST_P(DroppedNotificationTest, WithoutClientIsReportedAndDropped) {
    registerHandler();
    // Sent from the test's own thread this time, so these calls are accepted from outside the
    // active object too.
    GetParam().send(*mHandler);
    settle();

    EXPECT_THAT(fatalTexts(), ElementsAre(records::clientNotSet.text));
    // The machine is registered, so an empty list means that dropping a notification hands it no
    // event.
    EXPECT_THAT(processedEvents(), IsEmpty());
}

// Every notification but prepareForOff, which the handler answers itself when nobody can.
INSTANTIATE_TEST_SUITE_P(AllButPrepareForOff, DroppedNotificationTest,
                         ::testing::Values(notifications[0], notifications[2], notifications[3],
                                           notifications[4]),
                         [](const ::testing::TestParamInfo<Notification>& param) {
                             return param.param.name;
                         });

// With nobody to prepare for off, nobody answers: the handler hands the machine the answer itself,
// so the error is held and left as on every other road.
class PrepareForOffWithoutClientTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
    }
};

// The error makes the machine send prepareForOff; that task finds no client, reports it and hands
// over EvPreparedForOff, which moves the machine on to ErrorPresent.
TEST_F(PrepareForOffWithoutClientTest, IsReportedAndTheMachineGoesOnToErrorPresent) {
    EXPECT_CALL(*mControllerState, requestSystemState(SystemStateService));
    deliver(mPrimarySubscriber, {errorOfType(2)});

    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvPreparedForOff"));
    EXPECT_EQ(stateAfterLastEvent(), "Container::ErrorPresent");
    // prepareForOff, then each notification of ErrorPresent's entry.
    const std::size_t unheard = 1 + callsTo(calls::Party::Client, errorEntry()).size();
    // The parentheses choose the constructor that makes copies of one text. If ErrorPresent's
    // entry made two client calls, unheard would be 1 + 2 = 3 and three equal records would be
    // expected.
    EXPECT_EQ(fatalTexts(), std::vector<std::string>(unheard, records::clientNotSet.text));
}

TEST_F(PrepareForOffWithoutClientTest, ErrorThatGoesIsLeftWithTheRebootAndTheLastRequest) {
    // Requested before the error, so that the machine has a state to ask for again when the error
    // ends.
    mServer->requestSystemState(SystemStateStandby);
    deliver(mPrimarySubscriber, {errorOfType(2)});
    {
        // The reboot has to come before the repeated request; both are expected only from here on,
        // after the error's own requests have gone out.
        InSequence order;
        EXPECT_CALL(*mControllerState, requestEngineReboot());
        EXPECT_CALL(*mControllerState, requestSystemState(SystemStateStandby));
    }

    deliver(mPrimarySubscriber, {});

    EXPECT_EQ(stateAfterLastEvent(), "Container::NoErrorPresent");
}

// Registration calls nothing on the client; it learns of the standing error from its next
// notification.
TEST_F(PrepareForOffWithoutClientTest, ClientRegisteredDuringTheErrorHearsItsEnd) {
    deliver(mPrimarySubscriber, {errorOfType(2)});
    const std::shared_ptr<CallLog> heard = registerListeningClient();
    EXPECT_THAT(*heard, IsEmpty());

    deliver(mPrimarySubscriber, {});

    // Both arguments are SystemStateSleep because this test neither requests nor notifies a state.
    // Compare the test below that does both and gets those two states back.
    EXPECT_EQ(*heard, callsTo(calls::Party::Client, errorExit(SystemStateSleep, SystemStateSleep)));
}

TEST_F(PrepareForOffWithoutClientTest, AnswerArrivingAfterTheStopIsUnconsumed) {
    // The stop is queued before the error's prepareForOff task, which then finds Stopped.
    std::promise<void> gate;
    // A shared_future can be copied into the task, which a plain future cannot.
    const std::shared_future<void> opened = gate.get_future().share();
    sharedActiveObject()->post([opened] { opened.wait(); });
    // Held behind the gate, the queue is now errorsChanged, then the stop. Only when errorsChanged
    // runs is prepareForOff posted, and so it lands behind the stop.
    mPrimarySubscriber->errorsChanged({errorOfType(2)});
    sharedActiveObject()->post([this] { mHandler->stopHandler(); });
    // The gate must open before settle, which would otherwise wait for an active object that is
    // itself waiting.
    gate.set_value();
    settle();

    // The answer is still listed as processed although Stopped does nothing with it, so the state
    // below is what shows that it had no effect.
    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvStop", "EvPreparedForOff"));
    EXPECT_EQ(stateAfterLastEvent(), "Stopped");
}

class ClientRegistrationTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
    }

    // Strict mocks, so a call that reaches the wrong one of the two clients fails the test without
    // a separate expectation.
    std::shared_ptr<StrictMock<MockClient>> mFirst = std::make_shared<StrictMock<MockClient>>();
    std::shared_ptr<StrictMock<MockClient>> mSecond = std::make_shared<StrictMock<MockClient>>();
};

TEST_F(ClientRegistrationTest, SecondClientIsReportedAndReplacesTheFirst) {
    mServer->setClient(mFirst);
    mServer->setClient(mSecond);
    settle();
    // Exactly one record: the first registration is silent and only the second finds a client in
    // place. It must hold before the replaced client's silence means anything.
    ASSERT_THAT(fatalTexts(), ElementsAre(records::clientAlreadySet.text));

    EXPECT_CALL(*mSecond, prepareForOff());
    mHandler->prepareForOff();
    settle();
}

TEST_F(ClientRegistrationTest, ClientAfterDisconnectIsRegisteredWithoutDiagnostic) {
    mServer->setClient(mFirst);
    settle();
    run([this] { mHandler->disconnectHandler(); });

    // No settle is needed before the notification, because the registration is queued ahead of it.
    mServer->setClient(mSecond);
    EXPECT_CALL(*mSecond, prepareForOff());
    mHandler->prepareForOff();
    settle();

    EXPECT_THAT(fatalTexts(), IsEmpty());
}

TEST_F(ClientRegistrationTest, EmptyClientLeavesNoneRegistered) {
    mServer->setClient(nullptr);
    mHandler->prepareForOff();
    settle();

    // The single record comes from prepareForOff. Setting an empty client where none was
    // registered is not reported itself.
    EXPECT_THAT(fatalTexts(), ElementsAre(records::clientNotSet.text));
}

// A call to the client or the controller-state service, with the last event that the machine
// had processed when it came.
struct Sent {
    OwnerCall call;
    std::string after;

    // EXPECT_EQ on whole logs compares entry by entry with this, so a right call after the wrong
    // event counts as a difference.
    bool operator==(const Sent& other) const { return call == other.call && after == other.after; }
    friend void PrintTo(const Sent& sent, std::ostream* out) { *out << sent.call << " after " << sent.after; }
};
using Log = std::vector<Sent>;

// The left log is taken by value and extended, so the operands stay unchanged and several expected
// parts can be chained in order.
Log operator+(Log first, const Log& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The calls that an event causes leave after it, in the order the machine made them: each call
// to the client or the controller-state service is logged as it comes.
class OutgoingOrderTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
        mServer->setClient(
            std::make_shared<calls::RecordingClient>([this](const OwnerCall& call) { log(call); }));
        // ON_CALL gives the behaviour without demanding a call, so tests that cause no request
        // still pass.
        ON_CALL(*mControllerState, requestSystemState(_)).WillByDefault([this](SystemState state) {
            log(ownerCall::requestSystemState(state));
        });
        ON_CALL(*mControllerState, requestEngineReboot()).WillByDefault([this] {
            log(ownerCall::requestEngineReboot());
        });
        settle();
    }

    // What the calls should be: each one after the event.
    static Log after(const std::string& event, const CallLog& calls) {
        Log expected;
        for (const OwnerCall& call : calls) {
            expected.push_back({call, event});
        }
        return expected;
    }

    // Hands over the log and leaves it empty, so that a test can discard the calls of its
    // preparation and later compare only what follows.
    Log take() {
        const std::lock_guard<std::mutex> lock(mSentMutex);
        return std::exchange(mSent, {});
    }

private:
    // Runs inside the outgoing call, so the last processed event is the one the call is credited
    // to: after a press without error the entry is softswitchUnconsumed after EvSoftswitchPressed.
    // The events are read before the lock is taken, so mSentMutex is not held during that call.
    // The empty case is caught because back() on an empty vector is undefined.
    void log(const OwnerCall& call) {
        const std::vector<std::string> events = processedEvents();
        const std::lock_guard<std::mutex> lock(mSentMutex);
        mSent.push_back({call, events.empty() ? "no event" : events.back()});
    }

    // Guards mSent, which is filled from the active object's tasks and taken from the test's
    // thread.
    std::mutex mSentMutex;
    Log mSent;
};

TEST_F(OutgoingOrderTest, WithoutErrorRequestsAndNotifiedStatesAreRelayed) {
    mServer->requestSystemState(SystemStateStandby);
    // Each step settles before the next. Otherwise the following event could be processed before
    // this request's own task runs, and the call would be logged after the wrong event.
    settle();
    mControllerStateClient->notifySystemState(SystemStateLowPower);
    settle();
    mServer->softswitchPressed();
    settle();

    EXPECT_EQ(take(), after("EvRequestSystemState", {ownerCall::requestSystemState(SystemStateStandby)}) +
                          after("EvNotifySystemState", {ownerCall::notifySystemState(SystemStateLowPower)}) +
                          after("EvSoftswitchPressed", {ownerCall::softswitchUnconsumed()}));
    EXPECT_THAT(traceMessages(),
                ::testing::Contains(textOf(records::systemStateRequest, "SystemStateStandby")));
}

TEST_F(OutgoingOrderTest, FirstErrorPreparesForOffAndLastErrorRestoresWhatWasRequestedAndNotified) {
    mServer->requestSystemState(SystemStateStandby);
    mControllerStateClient->notifySystemState(SystemStateLowPower);
    settle();
    // Drops the calls caused by the two states above, which are only there to be restored later.
    take();

    deliver(mPrimarySubscriber, {errorOfType(2)});
    // The recording client only logs and never answers, so the test has to give the answer itself.
    mServer->preparedForOff();
    settle();
    deliver(mPrimarySubscriber, {});

    // The exit gets the requested state first and the notified one second: SystemStateStandby goes
    // back to the controller-state service, SystemStateLowPower to the client.
    EXPECT_EQ(take(), after("EvErrorAdded",
                            {ownerCall::requestSystemState(SystemStateService), ownerCall::prepareForOff()}) +
                          after("EvPreparedForOff", errorEntry()) +
                          after("EvErrorRemoved", errorExit(SystemStateStandby, SystemStateLowPower)));
    EXPECT_THAT(traceMessages(),
                ::testing::IsSupersetOf({textOf(records::systemStateRequest, "SystemStateService"),
                                         textOf(records::engineRebootRequest)}));
}

TEST_F(OutgoingOrderTest, SoftswitchDuringAnErrorClearsTypes2And3FromBothSetsAndTellsNobody) {
    enterErrorPresent();
    take();
    {
        // One order over both sets: type 2 before type 3, and the primary set finished before the
        // secondary is touched.
        InSequence order;
        EXPECT_CALL(*mErrorSet, removeErrors(welt::ErrorType{2}, NoCode()));
        EXPECT_CALL(*mErrorSet, removeErrors(welt::ErrorType{3}, NoCode()));
        EXPECT_CALL(*mSecondaryErrorSet, removeErrors(welt::ErrorType{2}, NoCode()));
        EXPECT_CALL(*mSecondaryErrorSet, removeErrors(welt::ErrorType{3}, NoCode()));
    }

    mServer->softswitchPressed();
    settle();

    // Checked so that the empty log below cannot come from a press that never reached the machine.
    EXPECT_THAT(processedEvents(), ::testing::Contains("EvSoftswitchPressed"));
    EXPECT_THAT(take(), IsEmpty());
}

// Nothing is connected here, so neither set exists. Two records show that the missing primary set
// does not keep the secondary from being tried.
TEST_F(HandlerTest, SoftswitchClearingWithoutSetsReportsEachMissingSet) {
    mHandler->signalSoftswitchToErrorService();
    settle();

    EXPECT_THAT(fatalTexts(),
                ElementsAre(records::errorSetNotSet.text, records::secondaryErrorSetNotSet.text));
}

// The requests are traced at level 2 with the state's name, or its number when it has none;
// at a disabled level nothing is traced, and the value passes unchanged either way.
TEST_F(HandlerTest, RequestedSystemStateIsTracedByNameOrNumberAndPassedOn) {
    struct Case {
        const char* levels;
        SystemState state;
        std::vector<std::string> lines;
    };
    // The value 42 stands for a state without a name and appears twice: traced as a number at
    // level 2, then untraced but still requested.
    const std::vector<Case> cases = {
        {"2", SystemStateStandby, {textOf(records::systemStateRequest, "SystemStateStandby")}},
        {"2", static_cast<SystemState>(42), {textOf(records::systemStateRequest, "42")}},
        {"none", static_cast<SystemState>(42), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.levels) + " " + std::to_string(c.state));
        // Without this, the lines of earlier rows would still be in traceMessages and the exact
        // comparison would fail from the second row on.
        clearRecords();
        fen::rask::setLevels(c.levels);
        EXPECT_CALL(*mControllerState, requestSystemState(c.state));

        // The handler is neither registered nor connected in this test, so a request depends on
        // neither step.
        mHandler->requestSystemState(c.state);
        settle();

        EXPECT_EQ(traceMessages(), c.lines);
        ::testing::Mock::VerifyAndClearExpectations(mControllerState.get());
    }
}

TEST_F(HandlerTest, EngineRebootIsTracedAndRequestedOnce) {
    EXPECT_CALL(*mControllerState, requestEngineReboot()).Times(1);

    mHandler->requestEngineReboot();
    settle();

    // The whole trace is compared, so a second line or an unrelated one would fail as well.
    EXPECT_EQ(traceMessages(), std::vector<std::string>{textOf(records::engineRebootRequest)});
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
