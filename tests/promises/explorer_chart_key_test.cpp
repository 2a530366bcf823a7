// The statechart's part of the explorer's key: the events a leaf holds deferred are keyed by
// their kinds before and after the first held removal, each with the value it will act on and
// whether it is held once or more, so that held requests piling up keep the space finite while
// states that go on differently keep keys of their own.
#include <ChartKey.h>
#include <chart_fixture.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using explorer::chartKey;
using explorer::HeldCount;

class ExplorerChartKey : public ChartTest {
protected:
    // The key after the first error of a fresh machine, which leaves it in PrepareForOff, and
    // then the events.
    std::string keyWhilePreparing(const std::function<void()>& events) {
        restart();
        send(EvErrorAdded());
        events();
        takeCalls();
        return chartKey(*mMachine, mCount);
    }

    void request(SystemState state) { send(EvRequestSystemState(state)); }
    void notify(SystemState state) { send(EvNotifySystemState(state)); }
    void removeLast() { send(EvErrorRemoved()); }
    void addAgain() { send(EvErrorAdded()); }

    HeldCount mCount = HeldCount::Ignored;
};

TEST_F(ExplorerChartKey, AHeldKindIsKeyedOnceHoweverOftenItIsHeld) {
    const auto requests = [this](int count) {
        return keyWhilePreparing([this, count] {
            for (int index = 0; index < count; ++index) {
                request(SystemStateStandby);
            }
        });
    };
    EXPECT_EQ(requests(1), requests(2));
    EXPECT_EQ(requests(1), requests(3));
}

// A platform call that fails once fails the first of several held requests: where one may, once
// and more than once differ, and more than once is one key however often.
TEST_F(ExplorerChartKey, WhereACallMayFailOnceAHeldKindIsKeyedAsHeldOnceOrMore) {
    mCount = HeldCount::OnceOrMore;
    const auto requests = [this](int count) {
        return keyWhilePreparing([this, count] {
            for (int index = 0; index < count; ++index) {
                request(SystemStateStandby);
            }
        });
    };
    EXPECT_NE(requests(1), requests(2));
    EXPECT_EQ(requests(2), requests(3));
    EXPECT_EQ(keyWhilePreparing([this] {
                  request(SystemStateStandby);
                  notify(SystemStateReboot);
                  request(SystemStateStandby);
              }),
              keyWhilePreparing([this] {
                  notify(SystemStateReboot);
                  request(SystemStateStandby);
                  request(SystemStateStandby);
              }));
}

TEST_F(ExplorerChartKey, TellsApartWhatTheHeldEventsWillActOn) {
    const std::string standby = keyWhilePreparing([this] { request(SystemStateStandby); });
    const std::vector<std::string> others{
        keyWhilePreparing([] {}),
        keyWhilePreparing([this] { request(SystemStateReboot); }),
        keyWhilePreparing([this] { notify(SystemStateStandby); }),
        keyWhilePreparing([this] {
            request(SystemStateStandby);
            notify(SystemStateSleep);
        }),
    };
    for (const std::string& other : others) {
        EXPECT_NE(other, standby);
    }
    // The same data with nothing held: the request was relayed before the error.
    restart();
    request(SystemStateStandby);
    send(EvErrorAdded());
    takeCalls();
    EXPECT_NE(chartKey(*mMachine, mCount), standby);
}

TEST_F(ExplorerChartKey, TellsApartWhatIsHeldBeforeTheFirstRemovalFromWhatIsHeldAfterIt) {
    const std::string before = keyWhilePreparing([this] {
        request(SystemStateReboot);
        removeLast();
    });
    const std::string after = keyWhilePreparing([this] {
        removeLast();
        request(SystemStateReboot);
    });
    EXPECT_NE(before, after);
    EXPECT_EQ(keyWhilePreparing([this] {
                  removeLast();
                  notify(SystemStateSleep);
                  request(SystemStateReboot);
              }),
              keyWhilePreparing([this] {
                  removeLast();
                  request(SystemStateReboot);
                  notify(SystemStateSleep);
              }));
    // A removal that a newer error overtook comes back stale, and is judged by the count then.
    EXPECT_NE(keyWhilePreparing([this] {
                  removeLast();
                  addAgain();
                  request(SystemStateReboot);
              }),
              after);
}

TEST_F(ExplorerChartKey, NamesTheLeafAndContainersData) {
    const std::string initial = chartKey(*mMachine, mCount);
    send(EvRequestSystemState(SystemStateStandby));
    takeCalls();
    EXPECT_NE(chartKey(*mMachine, mCount), initial);
    EXPECT_NE(keyWhilePreparing([] {}), initial);
    send(EvStop());
    takeCalls();
    EXPECT_NE(chartKey(*mMachine, mCount), initial);
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
