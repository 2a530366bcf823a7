// The active-object runtime: ordering, no inline runs, idle waiting and shutdown.
#include <tarn/iface/ao/ActiveObjectHost.h>

#include <fen_rask_host.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarn::iface::ao {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Holds a task on its active object until the test lets it go.
class Gate {
public:
    // The flag is set under the mutex and stays set, so a pass() that comes later returns without
    // blocking, and one already waiting cannot miss the wake-up.
    void open() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mOpened.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate covers both a spurious wake-up and a gate opened before the task got here.
        mOpened.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mOpened;
    bool mOpen = false;
};

class ActiveObjectTest : public ::testing::Test {
protected:
    static std::shared_ptr<IActiveObject> create(const std::string& name) {
        return IObjectFactory::GetObjectFactory()->createActiveObject(name);
    }
    // Lets whatever the test posted run out before the next test begins.
    void TearDown() override { waitUntilIdle(); }
};

TEST_F(ActiveObjectTest, RunsTheTasksOfEachPosterInOrderOneAtATimeOnItsOwnThread) {
    constexpr int kPosters = 4;
    constexpr int kTasksEach = 250;
    const auto object = create("ordering");
    EXPECT_EQ(object->name(), "ordering");
    EXPECT_FALSE(object->isActiveObjectThread());

    // Touched by the tasks only, and read once all of them ran.
    std::vector<std::pair<int, int>> ran;
    // fetch_add returns the count before the increment, so anything but 0 means another task was
    // inside at that moment. Once overlapped is true the increment is skipped while fetch_sub
    // still runs; the count is then off, but the flag never goes back to false.
    std::atomic<int> running{0};
    bool overlapped = false;
    bool offThread = false;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([&, poster] {
            for (int task = 0; task < kTasksEach; ++task) {
                object->post([&, poster, task] {
                    overlapped = overlapped || running.fetch_add(1) != 0;
                    offThread = offThread || !object->isActiveObjectThread();
                    ran.emplace_back(poster, task);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    // Joining the posters only proves that everything was posted; this wait is what makes it valid
    // to read ran and the two flags from the test thread.
    waitUntilIdle();

    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offThread);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kPosters * kTasksEach));
    // Order is checked per poster, since tasks of different posters may interleave freely: (0,0),
    // (1,0), (0,1) passes, while (0,1) ahead of (0,0) fails because poster 0 is still expected to
    // deliver task 0.
    std::vector<int> expectedNext(kPosters, 0);
    for (const auto& [poster, task] : ran) {
        ASSERT_EQ(task, expectedNext[poster]) << "poster " << poster;
        expectedNext[poster] = task + 1;
    }
}

TEST_F(ActiveObjectTest, TasksQueuedBehindARunningOneKeepTheirOrderAsTheQueueGrows) {
    // The queue keeps its storage and reuses it from the front: with the first task taken out
    // and running, the queued ones wrap around and then outgrow the storage several times.
    constexpr int kQueued = 100;
    const auto object = create("growing");
    Gate gate;
    // This task occupies the thread until the gate opens, so the posts below pile up in the queue
    // instead of being run as they arrive.
    object->post([&gate] { gate.pass(); });
    std::vector<int> ran;
    for (int task = 0; task < kQueued; ++task) {
        object->post([&ran, task] { ran.push_back(task); });
    }
    // Must come before the wait: with the first task still held, the object could never become
    // idle.
    gate.open();
    waitUntilIdle();
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kQueued));
    for (int task = 0; task < kQueued; ++task) {
        ASSERT_EQ(ran[static_cast<std::size_t>(task)], task);
    }
}

TEST_F(ActiveObjectTest, APostFromItsOwnThreadQueuesTheTaskBehindTheRunningOne) {
    const auto object = create("self posting");
    std::vector<std::string> steps;
    object->post([&] {
        steps.emplace_back("outer begins");
        // An inline run would put "inner" between the two outer steps. The list needs no lock, as
        // both tasks run on the object's own thread.
        object->post([&] { steps.emplace_back("inner"); });
        steps.emplace_back("outer ends");
    });
    waitUntilIdle();
    EXPECT_THAT(steps, ElementsAre("outer begins", "outer ends", "inner"));
}

TEST_F(ActiveObjectTest, PostReturnsAtOnceAndTakesTheTaskOver) {
    const auto object = create("copying");
    Gate gate;
    object->post([&gate] { gate.pass(); });
    bool ran = false;
    {
        // The closure owns its marker through a shared_ptr, so the task gives the right answer
        // only if the queued function kept that state alive after this local is destroyed.
        std::function<void()> task = [&ran, marker = std::make_shared<int>(7)] { ran = *marker == 7; };
        object->post(std::move(task));
    }
    // Both posts returned while the first task still holds the thread, and the caller's
    // function object is gone before the second task runs.
    gate.open();
    waitUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(ActiveObjectTest, WaitUntilIdleWaitsForTasksThatObjectsPostToEachOther) {
    const auto first = create("first");
    const auto second = create("second");
    int hops = 0;
    // Each hop posts its successor as its last act, so one hop at a time touches the plain
    // counter. Odd values of left run on first and even ones on second: hop(99) on first posts
    // hop(98) to second, and so on down to hop(0), which makes 100 runs. The tasks refer to hop
    // itself by reference, so it has to outlive the chain.
    std::function<void(int)> hop = [&](int left) {
        ++hops;
        if (left == 0) {
            return;
        }
        const auto& next = left % 2 == 0 ? first : second;
        next->post([&hop, left] { hop(left - 1); });
    };
    first->post([&hop] { hop(99); });
    waitUntilIdle();
    EXPECT_EQ(hops, 100);
}

TEST_F(ActiveObjectTest, DroppingTheLastReferenceRunsTheQueuedTasksBeforeTheThreadEnds) {
    auto object = create("stopping");
    int ran = 0;
    for (int task = 0; task < 100; ++task) {
        object->post([&ran] { ++ran; });
    }
    // No waitUntilIdle() follows, so the count is right only if dropping the reference blocks
    // until the queue has been worked off.
    object.reset();
    EXPECT_EQ(ran, 100);
}

TEST_F(ActiveObjectTest, DroppingTheLastReferenceOnItsOwnThreadLetsItFinishByItself) {
    // The extra level of shared_ptr lets the task drop the test's only reference to the object:
    // holder->reset() clears the inner pointer, which the test and the task share.
    auto holder = std::make_shared<std::shared_ptr<IActiveObject>>(create("stopping itself"));
    std::vector<std::string> steps;
    (*holder)->post([&steps, holder] {
        (*holder)->post([&steps] { steps.emplace_back("queued before the drop"); });
        holder->reset();
        steps.emplace_back("dropped");
    });
    // Gives up the test's share of the holder only; the active object itself is let go by the
    // task, on its own thread.
    holder.reset();
    waitUntilIdle();
    EXPECT_THAT(steps, ElementsAre("dropped", "queued before the drop"));
}

// As an uncaught exception ends any program: on both targets, whichever binary threw it.
TEST_F(ActiveObjectTest, ATaskThatThrowsEndsTheProcessThroughTerminateNamingTheException) {
    // The threadsafe style runs the test binary again for the child process instead of continuing
    // from a plain fork, which matters where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const auto object = create("thrower");
            object->post([] { throw std::runtime_error("boom"); });
            waitUntilIdle();
        },
        AllOf(HasSubstr("terminate called after throwing an instance of 'std::runtime_error'"),
              HasSubstr("boom")));
}

class MockObjectFactory : public IObjectFactory {
public:
    MOCK_METHOD(std::string, runtimeName, (), (const, override));
    MOCK_METHOD(std::shared_ptr<IActiveObject>, createActiveObject, (const std::string&), (override));
};

// There is no fixture to clean up here, so the test removes its factory itself. The expectation
// before that is non-fatal, so the removal happens even if it fails. With nullptr installed, the
// lookup falls back to the built-in runtime.
TEST(ObjectFactoryTest, HandsOutTheInstalledFactoryUntilItIsRemoved) {
    const auto factory = std::make_shared<MockObjectFactory>();
    setObjectFactory(factory);
    EXPECT_EQ(IObjectFactory::GetObjectFactory(), factory);
    setObjectFactory(nullptr);
    EXPECT_EQ(IObjectFactory::GetObjectFactory()->runtimeName(), "tarn.ao");
}

} // namespace
} // namespace tarn::iface::ao
