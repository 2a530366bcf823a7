// Concurrent callers with the host's stop and disconnect among them, then the same calls once
// more on a freshly loaded module, one at a time, in the order in which the active object took
// them. Both runs must have made exactly the same calls on the client, the controller-state
// service and the error service, and written the same fatal records, all on the active object's
// thread: whatever the interleaving, the module behaves as if the calls had come one by one.
//
// Every post to the active object passes the sequencer, which logs it in queue order: the posts
// of the callers with the call that made them, the module's own posts as such. Each caller's call
// must post exactly one task. The replay enforces the logged queue order on every post, the
// module's own included, so that tasks run in the same order in both runs.
#include "replay_harness.h"
#include "replay_traffic.h"
#include "stress_harness.h"

#include <IErrorHandler.h>
#include <StandInObserver.h>
#include <fen_rask_host.h>
#include <tarn/hostkit/KeepUntilExit.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
using namespace tarn::stress;
namespace welt = tarn::iface::welt;
using ::testing::IsEmpty;

class StressReplay : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("none");
        fen::rask::setSink([this](const fen::rask::Record& record) {
            if (record.fatal) {
                mEffects->add("fatal " + record.message);
            }
        });
        mStandIns = std::make_unique<tarn::calls::StandInObserver>(
            [this](const tarn::calls::Outbound& call) { mEffects->add(call); });
    }

    void TearDown() override {
        mSequencer->stop();
        welt::setService(nullptr);
        mStandIns.reset();
        fen::rask::setSink({});
    }

    // Loads the library and brings the module up to a connected handler with a client.
    void start(const std::shared_ptr<Client>& client) {
        mWelt = std::make_shared<ErrorService>(mEffects);
        welt::setService(mWelt);
        const std::size_t created = mModule.activeObjectsCreated();
        ASSERT_NO_FATAL_FAILURE(mModule.start());
        ASSERT_EQ(mModule.activeObjectsCreated(), created + 1) << "the library was not loaded afresh";
        mEffects->watch(mModule.activeObject());
        mModule.server()->setClient(client);
        settle();
        mEffects->take();
    }

    // Lets go of everything and unloads the library; what the library made and the stand-ins held
    // is kept, since the handler outlives the library by design.
    void finish() {
        settle();
        mSequencer->stop();
        tarn::hostkit::keepUntilExit(std::move(mWelt));
        welt::setService(nullptr);
        mModule.finish();
    }

    static void settle() { tarn::hostkit::ActiveObjectWatch::waitUntilIdle(); }

    // Makes one call as the current thread's inbound call; false unless it posted exactly one task.
    bool make(const Call& call, const std::shared_ptr<IErrorHandlerClient>& client) {
        IErrorHandler& server = *mModule.server();
        IControllerStateClient& controller = mModule.controller();
        tCalling = &call;
        tPosts = 0;
        switch (call.kind) {
        case Call::Kind::SetClient:
            server.setClient(client);
            break;
        case Call::Kind::Softswitch:
            server.softswitchPressed();
            break;
        case Call::Kind::Raise:
            server.raiseControllerError(call.value);
            break;
        case Call::Kind::Clear:
            server.clearControllerError(call.value);
            break;
        case Call::Kind::Prepared:
            server.preparedForOff();
            break;
        case Call::Kind::Request:
            server.requestSystemState(static_cast<SystemState>(call.value));
            break;
        case Call::Kind::ControllerRaise:
            controller.raiseControllerError(call.value);
            break;
        case Call::Kind::Device:
            controller.notifyDeviceState(call.value, call.second);
            break;
        case Call::Kind::State:
            controller.notifySystemState(static_cast<SystemState>(call.value));
            break;
        case Call::Kind::Errors:
            mWelt->set(call.set).deliver(call.errors);
            break;
        case Call::Kind::Stop:
            mModule.module().stopModule();
            break;
        case Call::Kind::Disconnect:
            mModule.module().disconnectModule();
            break;
        case Call::Kind::ModulePost:
            break;
        }
        tCalling = nullptr;
        return tPosts == 1;
    }

    const std::shared_ptr<Sequencer> mSequencer = std::make_shared<Sequencer>();
    const std::shared_ptr<Effects> mEffects = std::make_shared<Effects>();
    std::unique_ptr<tarn::calls::StandInObserver> mStandIns;
    // After the sequencer, which every post to the module's active object passes.
    LoadedModule mModule{
        [sequencer = mSequencer](tarn::iface::ao::IActiveObject& object, std::function<void()>&& task) {
            sequencer->post(object, std::move(task));
        }};
    std::shared_ptr<ErrorService> mWelt;
};

TEST_F(StressReplay, ConcurrentCallsAndLifecycleDoWhatTheSameCallsDoOneByOne) {
    // The concurrent run: the callers, and the host stopping and disconnecting among them.
    const Call answer = callOf(Call::Kind::Prepared);
    auto answering = std::make_shared<Client>(mEffects, [this, &answer] { make(answer, nullptr); });
    start(answering);
    mSequencer->record();
    mSequencer->on();
    std::atomic<int> made{0};
    std::atomic<bool> disconnected{false};
    std::atomic<int> unexpectedPosts{0};
    std::vector<std::thread> threads;
    for (int caller = 0; caller < kCallers; ++caller) {
        threads.emplace_back([&, caller] {
            std::mt19937 random(static_cast<unsigned>(caller) * 7919u + 3u);
            for (int index = 0; index < kCallsPerCaller; ++index) {
                while (index == kAfterDisconnect && !disconnected) {
                    std::this_thread::yield();
                }
                const Call call = randomCall(random, caller, index);
                if (!make(call, answering)) {
                    ++unexpectedPosts;
                }
                ++made;
            }
        });
    }
    threads.emplace_back([&] {
        for (const Call::Kind step : {Call::Kind::Stop, Call::Kind::Disconnect}) {
            const int at = (step == Call::Kind::Stop ? 1 : 2) * kCallers * kCallsPerCaller / 3;
            while (made < at) {
                std::this_thread::yield();
            }
            if (!make(callOf(step), nullptr)) {
                ++unexpectedPosts;
            }
        }
        disconnected = true;
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    settle();
    const std::vector<Call> log = mSequencer->log();
    const std::vector<std::string> concurrent = mEffects->take();
    finish();

    // The replay: a fresh module, the same calls from one thread in the recorded queue order.
    auto silent = std::make_shared<Client>(mEffects, nullptr);
    start(silent);
    mSequencer->replay(log);
    mSequencer->on();
    for (std::size_t index = 0; index < log.size(); ++index) {
        if (log[index].kind == Call::Kind::ModulePost) {
            continue;
        }
        mSequencer->awaitTurn(index);
        make(log[index], silent);
    }
    settle();
    const bool diverged = mSequencer->diverged();
    const std::vector<std::string> replayed = mEffects->take();
    finish();

    // The check: the same effects both times, all of them on the active object.
    EXPECT_EQ(unexpectedPosts, 0) << "a call posted other than exactly one task";
    EXPECT_FALSE(diverged) << "the replay's tasks did not follow the recorded queue";
    EXPECT_EQ(concurrent, replayed);
    std::vector<std::string> offThread;
    for (const std::string& line : concurrent) {
        if (line.rfind("OFF", 0) == 0 || line.find("Illegal access") != std::string::npos) {
            offThread.push_back(line);
        }
    }
    EXPECT_THAT(offThread, IsEmpty());
    // The storm drove the chart into its error state, and the host's steps were taken once each.
    EXPECT_GT(std::count(concurrent.begin(), concurrent.end(), "out < client setErrorPresent true"), 0);
    EXPECT_EQ(std::count(concurrent.begin(), concurrent.end(), "in < host confirmStopModule"), 1);
    EXPECT_EQ(std::count(concurrent.begin(), concurrent.end(), "in < host confirmDisconnectModule"), 1);
}

} // namespace
