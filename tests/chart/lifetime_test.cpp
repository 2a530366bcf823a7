// The machine's hold on its owner and what destroying it calls. In each case the machine is the
// owner's only holder, as when the handler and its machine are left holding each other.
#include "chart_fixture.h"

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using namespace ownerCall;

class Lifetime : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        mWeakOwner = mOwner;
        mOwner.reset();
    }

    std::weak_ptr<RecordingOwner> mWeakOwner;
};

TEST_F(Lifetime, MachineKeepsItsOwnerAlive) {
    ASSERT_FALSE(mWeakOwner.expired());

    send(EvSoftswitchPressed());

    EXPECT_EQ(takeCalls(), Calls{softswitchUnconsumed()});
}

TEST_F(Lifetime, DestroyingTheMachineInErrorPresentRunsItsExitActionsWhileTheOwnerLives) {
    send(EvRequestSystemState(SystemStateStandby));
    send(EvNotifySystemState(SystemStatePowerSaving));
    send(EvErrorAdded());
    send(EvPreparedForOff());
    ASSERT_EQ(activeLeaf(), "ErrorPresent");
    takeCalls();

    mMachine.reset();

    EXPECT_EQ(takeCalls(), errorExit(SystemStateStandby, SystemStatePowerSaving));
    EXPECT_TRUE(mWeakOwner.expired());
}

TEST_F(Lifetime, DestroyingTheMachineInStoppedOrBeforeStartCallsNothing) {
    send(EvErrorAdded());
    send(EvPreparedForOff());
    send(EvStop());
    takeCalls();

    mMachine.reset();
    EXPECT_EQ(takeCalls(), Calls{});

    const auto owner = std::make_shared<RecordingOwner>();
    { const ErrorHandlerStateMachine unstarted(owner); }
    EXPECT_EQ(*owner->calls(), Calls{});
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
