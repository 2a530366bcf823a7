// The loaded module under concurrent traffic: several threads call every inbound operation at
// once while errors come and go on both error sets. Afterwards every effect that reached the
// client, the controller-state service and the error service is checked: the effects that do
// not depend on the chart's state happened exactly once each, and the rest form a sequence
// that the chart can produce, all of it on the module's active-object thread.
#include "stress_check.h"
#include "stress_effects.h"
#include "stress_harness.h"
#include "stress_traffic.h"

#include <StandInObserver.h>
#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/Lifecycle.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
using namespace tarn::stress;
namespace welt = tarn::iface::welt;
using ::testing::IsEmpty;
using Kind = tarn::calls::Outbound::Kind;

class StressTest : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("none");
        fen::rask::setSink([fatal = mFatalRecords](const fen::rask::Record& record) {
            if (record.fatal) {
                const std::lock_guard<std::mutex> lock(fatal->mutex);
                fatal->messages.push_back(record.message);
            }
        });
        mStandIns = std::make_unique<tarn::calls::StandInObserver>(
            [log = mLog](const tarn::calls::Outbound& call) { log->add(call); });

        ASSERT_NO_FATAL_FAILURE(mModule.start());
        mLog->watch(mModule.activeObject());
        mClient->answerThrough(mModule.server());
        mModule.server()->setClient(mClient);
        settle();
        mLog->take();
    }

    void TearDown() override {
        if (mModule.loaded()) {
            tarn::hostkit::bringDown(mModule.module());
        }
        // Nothing may keep a reference into the library (not even a weak one) once it is gone.
        mClient->answerThrough({});
        welt::reset();
        mModule.finish();
        mStandIns.reset();
        fen::rask::setSink({});
    }

    static void settle() { tarn::hostkit::ActiveObjectWatch::waitUntilIdle(); }

    IErrorHandler& server() const { return *mModule.server(); }

    std::vector<std::string> fatalMessages() {
        const std::lock_guard<std::mutex> lock(mFatalRecords->mutex);
        return std::move(mFatalRecords->messages);
    }

    struct FatalRecords {
        std::mutex mutex;
        std::vector<std::string> messages;
    };

    const std::shared_ptr<EffectLog> mLog = std::make_shared<EffectLog>();
    std::unique_ptr<tarn::calls::StandInObserver> mStandIns;
    const std::shared_ptr<AnsweringClient> mClient = std::make_shared<AnsweringClient>(mLog);
    const std::shared_ptr<FatalRecords> mFatalRecords = std::make_shared<FatalRecords>();
    LoadedModule mModule;
};

TEST_F(StressTest, ConcurrentCallersEachTakeEffectOnceOnTheActiveObject) {
    // The storm: every caller at once, then both sets emptied, so the chart ends free of errors.
    StartLine start(threadCount);
    std::vector<Traffic> perThread(threadCount);
    std::vector<std::thread> callers;
    for (int thread = 0; thread < threadCount; ++thread) {
        callers.emplace_back([&, thread] {
            perThread[thread] = runCaller(thread, server(), mModule.controller(), mClient, start);
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    settle();
    welt::setErrors(welt::SetId::Primary, {});
    welt::setErrors(welt::SetId::Secondary, {});
    settle();
    const std::vector<Effect> effects = mLog->take();

    Traffic traffic;
    for (const Traffic& part : perThread) {
        traffic.add(part);
    }

    // Where the effects arrived, and that none is one of the module's start.
    EXPECT_TRUE(
        std::all_of(effects.begin(), effects.end(), [](const Effect& e) { return e.onModuleThread; }));
    EXPECT_TRUE(std::none_of(effects.begin(), effects.end(), [](const Effect& e) {
        return e.is(Kind::Confirm) || e.is(Kind::SetErrorHandler) || e.is(Kind::SetClient) ||
               e.is(Kind::OpenErrorSet) || e.is(Kind::Subscribe);
    }));

    // Raised and cleared controller errors: exactly one write each, on the first set only.
    EXPECT_EQ(codesOf(effects, Kind::AddError), traffic.raisedCodes);
    EXPECT_EQ(codesOf(effects, Kind::RemoveErrors), traffic.clearedCodes);
    for (const Effect& e : effects) {
        if (isCodedWrite(e)) {
            EXPECT_EQ(e.set, tarn::calls::ErrorSet::Primary);
            EXPECT_EQ(e.type, 2);
        }
        if (e.is(Kind::AddError)) {
            EXPECT_EQ(e.mri, "/controller");
        }
    }

    // Device states: each exactly once, those of one caller in its order.
    std::vector<std::vector<int>> deviceStates(threadCount);
    for (const Effect& e : effects) {
        if (e.is(Kind::NotifyDeviceState)) {
            ASSERT_GE(e.first, 0);
            ASSERT_LT(e.first, threadCount);
            deviceStates[e.first].push_back(e.second);
        }
    }
    for (int thread = 0; thread < threadCount; ++thread) {
        std::vector<int> sent(perThread[thread].deviceStates);
        std::iota(sent.begin(), sent.end(), 0);
        EXPECT_EQ(deviceStates[thread], sent) << "caller " << thread;
    }

    // Every repeated setClient is reported once, and the client stays registered.
    EXPECT_EQ(fatalMessages(), std::vector<std::string>(traffic.setClients, "mClient already set"));

    // The chart's part: a sequence that its phases can produce.
    ChartReplay replay(traffic);
    replay.run(effects);
    const ChartPhases& phases = replay.phases();
    EXPECT_THAT(phases.faults(), IsEmpty());
    EXPECT_EQ(phases.phase(), Phase::NoErrorPresent) << "the chart ended in " << nameOf(phases.phase());
    EXPECT_FALSE(phases.amidEntryOrExit()) << "the effects end amid the error state's entry or exit";
    EXPECT_LE(replay.unconsumedPresses() + replay.softswitchSignals(), traffic.softswitchPresses);
    EXPECT_LE(replay.passedRequests(), static_cast<long>(traffic.requestedStates.size()));
    EXPECT_LE(replay.passedNotifications(), static_cast<long>(traffic.notifiedStates.size()));
    EXPECT_LE(replay.preparations(), replay.errorPhases());
    // The storm did drive the chart through its error phases.
    EXPECT_GT(replay.errorPhases(), 0);

    // Afterwards the module answers like a fresh one without errors.
    server().softswitchPressed();
    server().requestSystemState(SystemStateStandby);
    settle();
    const std::vector<Effect> after = mLog->take();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].is(Kind::SoftswitchUnconsumed));
    EXPECT_TRUE(after[1].is(Kind::RequestSystemState, SystemStateStandby));
    EXPECT_THAT(fatalMessages(), IsEmpty());
}

} // namespace
