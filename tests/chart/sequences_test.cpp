// The chart over several events: the typical sequences, counting, the deferred events of
// PrepareForOff and stopping.
#include "chart_fixture.h"

#include <filter_during_error.h>
#include <records.h>
#include <tarnlang_trace_reading.h>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using namespace ownerCall;
using lang::textOf;
using Discarded = std::vector<std::pair<std::string, std::string>>;

// Each test drives one machine through a series of events and checks the owner calls since the
// last takeCalls(), the active leaf, the trace records and the data in Container. The public
// events update Container's count and stored states; the internal iEv events that follow carry no
// state, so a leaf acts on what Container holds at the moment it handles them. That is why an
// event deferred in PrepareForOff can have another effect on release than it would have had on
// arrival.
class Sequences : public ChartTest {
protected:
    // Expects a start with no error counted and leaves one error counted and an empty call log. A
    // failed ASSERT returns only from this helper, so the calling test would still run on.
    void reachErrorPresent() {
        send(EvErrorAdded());
        send(EvPreparedForOff());
        ASSERT_EQ(activeLeaf(), "ErrorPresent");
        takeCalls();
    }
};

TEST_F(Sequences, StartsInNoErrorPresentWithInitialDataAndNoOwnerCall) {
    EXPECT_EQ(activeLeaf(), "NoErrorPresent");
    // After a stop container() is null, so ASSERT ends the test before the reads below could go
    // through a null pointer.
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->nErrors, 0);
    EXPECT_EQ(container()->requestedState, SystemStateSleep);
    EXPECT_EQ(container()->currentState, SystemStateSleep);
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(Sequences, FirstErrorWhileIdleAsksForServiceAndPreparesForOffThenErrorIsPresent) {
    send(EvErrorAdded());
    EXPECT_EQ(messagesOf(containerReact), Messages{textOf(records::errorAdded, 1)});
    // Whole lists are compared, so the service request has to come before prepareForOff() and an
    // extra call fails too.
    EXPECT_EQ(takeCalls(), (Calls{requestSystemState(SystemStateService), prepareForOff()}));

    send(EvPreparedForOff());
    EXPECT_EQ(takeCalls(), errorEntry());
    EXPECT_EQ(activeLeaf(), "ErrorPresent");
}

TEST_F(Sequences, FirstErrorAfterRebootOrShutdownRequestGoesStraightToErrorPresent) {
    for (const SystemState state : {SystemStateReboot, SystemStateShutdown}) {
        SCOPED_TRACE(state);
        // The first pass ends in ErrorPresent with one error counted. Without a new start the
        // second state's addition would count to 2 and start nothing.
        restart();
        send(EvRequestSystemState(state));
        EXPECT_EQ(takeCalls(), Calls{requestSystemState(state)});

        send(EvErrorAdded());
        EXPECT_EQ(takeCalls(), errorEntry());
        EXPECT_EQ(activeLeaf(), "ErrorPresent");
    }
}

TEST_F(Sequences, LastErrorRemovedPassesOnWhatWasStoredDuringTheError) {
    // A state that the filter holds back during an error. One that passes, such as Reboot, would
    // reach the owner before the removal.
    const auto held = static_cast<SystemState>(testcases::waiting().state);
    reachErrorPresent();
    send(EvRequestSystemState(held));
    send(EvNotifySystemState(held));
    EXPECT_EQ(takeCalls(), Calls{});
    // Drops the lines of the addition, the request and the notification, so that only the
    // removal's line is left to compare.
    mRecords.clear();

    send(EvErrorRemoved());

    EXPECT_EQ(messagesOf(containerReact), Messages{textOf(records::errorRemoved, 0)});
    EXPECT_EQ(takeCalls(), errorExit(held, held));
    EXPECT_EQ(activeLeaf(), "NoErrorPresent");
}

// An arriving state is not compared with the stored one, so a repeat of the same state is passed
// on again.
TEST_F(Sequences, RequestsAndNotificationsPassWhileIdleEachTimeTheyArrive) {
    send(EvRequestSystemState(SystemStateStandby));
    send(EvRequestSystemState(SystemStateStandby));
    send(EvNotifySystemState(SystemStateWarmingUp));
    send(EvNotifySystemState(SystemStateWarmingUp));

    EXPECT_EQ(takeCalls(),
              (Calls{requestSystemState(SystemStateStandby), requestSystemState(SystemStateStandby),
                     notifySystemState(SystemStateWarmingUp), notifySystemState(SystemStateWarmingUp)}));
}

TEST_F(Sequences, DataSurviveMovesBetweenLeaves) {
    send(EvRequestSystemState(SystemStateStandby));
    send(EvNotifySystemState(SystemStateWarmingUp));
    reachErrorPresent();
    // The second addition; reachErrorPresent() made the first, hence the count of 2 below.
    send(EvErrorAdded());

    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->nErrors, 2);
    EXPECT_EQ(container()->requestedState, SystemStateStandby);
    EXPECT_EQ(container()->currentState, SystemStateWarmingUp);
}

TEST_F(Sequences, SecondErrorIsOnlyCounted) {
    send(EvErrorAdded());
    takeCalls();

    send(EvErrorAdded());

    EXPECT_EQ(messagesOf(containerReact),
              (Messages{textOf(records::errorAdded, 1), textOf(records::errorAdded, 2)}));
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(activeLeaf(), "PrepareForOff");
}

// The count runs 0, -1, -2, -1, 0, 1. Coming back to 0 by an addition starts and ends nothing;
// only the last step, from 0 to 1, does.
TEST_F(Sequences, CountGoesBelowZeroAndOnlyReachingOneByAnAdditionStartsAnError) {
    send(EvErrorRemoved());
    send(EvErrorRemoved());
    send(EvErrorAdded());
    send(EvErrorAdded());
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(activeLeaf(), "NoErrorPresent");
    EXPECT_EQ(container()->nErrors, 0);

    send(EvErrorAdded());

    EXPECT_EQ(messagesOf(containerReact),
              (Messages{textOf(records::errorRemoved, -1), textOf(records::errorRemoved, -2),
                        textOf(records::errorAdded, -1), textOf(records::errorAdded, 0),
                        textOf(records::errorAdded, 1)}));
    EXPECT_EQ(takeCalls(), (Calls{requestSystemState(SystemStateService), prepareForOff()}));
}

TEST_F(Sequences, DeferredRequestsAreJudgedAgainstTheLatestRequest) {
    send(EvErrorAdded());
    send(EvRequestSystemState(SystemStateReboot));
    // Both internal requests are now deferred while requestedState has moved from Reboot to a
    // state that is held back. On release each is judged by that later state, so the Reboot is not
    // called either.
    send(EvRequestSystemState(static_cast<SystemState>(testcases::waiting().state)));
    takeCalls();

    send(EvPreparedForOff());

    EXPECT_EQ(takeCalls(), errorEntry());
}

TEST_F(Sequences, EachDeferredRequestPassesWhenTheLatestIsAReboot) {
    send(EvErrorAdded());
    send(EvRequestSystemState(SystemStateStandby));
    // Both released events read Reboot from Container, so the owner gets Reboot twice and never
    // sees Standby.
    send(EvRequestSystemState(SystemStateReboot));
    takeCalls();

    send(EvPreparedForOff());

    EXPECT_EQ(takeCalls(), (errorEntry() + Calls{requestSystemState(SystemStateReboot),
                                                 requestSystemState(SystemStateReboot)}));
}

TEST_F(Sequences, DeferredEventsAreReleasedInArrivalOrderAfterPreparedForOff) {
    send(EvErrorAdded());
    send(EvRequestSystemState(SystemStateReboot));
    send(EvNotifySystemState(SystemStateShutdown));
    // Takes the count from 1 to 0. The resulting iEvLastErrorRemoved waits behind the request and
    // the notification, so ErrorPresent still handles those two before its exit passes on the
    // stored states once more.
    send(EvErrorRemoved());
    EXPECT_EQ(takeCalls(), (Calls{requestSystemState(SystemStateService), prepareForOff()}));
    EXPECT_EQ(activeLeaf(), "PrepareForOff");

    send(EvPreparedForOff());

    EXPECT_EQ(takeCalls(),
              (errorEntry() +
               Calls{requestSystemState(SystemStateReboot), notifySystemState(SystemStateShutdown)} +
               errorExit(SystemStateReboot, SystemStateShutdown)));
    EXPECT_EQ(activeLeaf(), "NoErrorPresent");
}

TEST_F(Sequences, LastErrorRemovedDuringPrepareForOffEndsTheErrorOncePrepared) {
    send(EvErrorAdded());
    send(EvErrorRemoved());
    EXPECT_EQ(takeCalls(), (Calls{requestSystemState(SystemStateService), prepareForOff()}));
    EXPECT_EQ(activeLeaf(), "PrepareForOff");

    send(EvPreparedForOff());

    // The service request made to the owner is not stored as requestedState, so the exit uses the
    // initial Sleep for both values.
    EXPECT_EQ(takeCalls(), errorEntry() + errorExit(SystemStateSleep, SystemStateSleep));
    EXPECT_EQ(activeLeaf(), "NoErrorPresent");
}

TEST_F(Sequences, NewErrorDuringPrepareForOffAfterARemovalIsUnconsumed) {
    send(EvErrorAdded());
    send(EvErrorRemoved());
    takeCalls();
    mRecords.clear();

    // The count goes 1, 0, 1, which makes this a first error again, but PrepareForOff has no
    // reaction for that event. The preparation already under way still leads to ErrorPresent.
    send(EvErrorAdded());

    EXPECT_EQ(unconsumedEvents(), Messages{"iEvFirstErrorAdded"});
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(activeLeaf(), "PrepareForOff");
    EXPECT_EQ(container()->nErrors, 1);
}

TEST_F(Sequences, RemovalOvertakenByANewErrorDuringPrepareForOffIsDiscardedOncePrepared) {
    send(EvErrorAdded());
    send(EvErrorRemoved());
    send(EvErrorAdded());
    takeCalls();
    mRecords.clear();

    send(EvPreparedForOff());

    EXPECT_EQ(takeCalls(), errorEntry());
    EXPECT_EQ(activeLeaf(), "ErrorPresent");
    // The released removal is checked against nErrors. With 1 counted it is stale, and acting on
    // it would end an error that is still there.
    EXPECT_EQ(discardedEvents(), (Discarded{{"iEvLastErrorRemoved", "ErrorPresent"}}));
    EXPECT_EQ(container()->nErrors, 1);
}

TEST_F(Sequences, StopFromPrepareForOffReleasesDeferredEventsIntoStoppedWhichDiscardsThem) {
    send(EvErrorAdded());
    send(EvRequestSystemState(SystemStateReboot));
    send(EvNotifySystemState(SystemStateReboot));
    send(EvErrorRemoved());
    takeCalls();
    mRecords.clear();

    // Leaving PrepareForOff releases its deferred events to the next state in arrival order.
    // Stopped needs a reaction for each of the three, or they would be reported as unconsumed.
    send(EvStop());

    EXPECT_EQ(discardedEvents(), (Discarded{{"iEvReqState", "Stopped"},
                                            {"iEvCurState", "Stopped"},
                                            {"iEvLastErrorRemoved", "Stopped"}}));
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(activeLeaf(), "Stopped");
}

TEST_F(Sequences, StopForgetsStoredStatesAndLaterTrafficIsNotStored) {
    send(EvRequestSystemState(SystemStateReboot));
    send(EvNotifySystemState(SystemStateShutdown));
    // With Reboot requested this addition goes straight to ErrorPresent, so EvStop runs that
    // state's exit calls.
    send(EvErrorAdded());
    takeCalls();

    send(EvStop());
    EXPECT_EQ(container(), nullptr);

    send(EvRequestSystemState(SystemStateStandby));
    send(EvNotifySystemState(SystemStateStandby));
    send(EvErrorAdded());
    send(EvPreparedForOff());
    EXPECT_EQ(container(), nullptr);
    EXPECT_EQ(messagesOf(containerReact).size(), 3u) << "only the three events before EvStop";
    // Covers EvStop and the four events after it: the exit's calls appear once and the later
    // events add none.
    EXPECT_EQ(takeCalls(), errorExit(SystemStateReboot, SystemStateShutdown));
    EXPECT_EQ(activeLeaf(), "Stopped");
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
