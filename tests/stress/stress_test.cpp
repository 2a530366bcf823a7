// The loaded module under concurrent traffic: several threads call every inbound operation at
// once while errors come and go on both error sets. Afterwards every effect that reached the
// client, the controller-state service and the error service is checked: the effects that do
// not depend on the chart's state happened exactly once each, and the rest form a sequence
// that the chart can produce, all of it on the module's active-object thread.
//
// The test loads the module library like a host (it does not link it), so that the module's own
// lifecycle brings the handler up.
#include "module_library.h"
#include "recording_factory.h"

#include <IErrorHandlerClient.h>
#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
namespace ao = tarn::iface::ao;
namespace vusk = tarn::iface::vusk;
namespace welt = tarn::iface::welt;
using tarn::test::ModuleLibrary;
using tarn::test::RecordingActiveObject;
using tarn::test::RecordingObjectFactory;
using ::testing::IsEmpty;

constexpr int threadCount = 6;
constexpr int callsPerThread = 400;

// One call that reached the outside, as its receiver saw it.
struct Effect {
    enum class Kind {
        SoftswitchUnconsumed,
        PrepareForOff,
        SetErrorPresent,
        NotifyDeviceState,
        NotifySystemState,
        RequestSystemState,
        RequestEngineReboot,
        AddError,
        RemoveErrors,
        Other,
    };
    Kind kind = Kind::Other;
    int value = 0;  // system state, error type, first device value, or 1/0 for setErrorPresent
    int second = 0; // second device value
    welt::SetId set = welt::SetId::Primary;
    bool hasCode = false;
    std::string code;
    std::string mri;
    bool onModuleThread = false;
};

class EffectLog {
public:
    void watch(std::weak_ptr<RecordingActiveObject> moduleObject) { mModuleObject = std::move(moduleObject); }

    void add(Effect effect) {
        const auto object = mModuleObject.lock();
        effect.onModuleThread = object && object->isActiveObjectThread();
        const std::lock_guard<std::mutex> lock(mMutex);
        mEffects.push_back(std::move(effect));
    }

    std::vector<Effect> take() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return std::move(mEffects);
    }

private:
    std::weak_ptr<RecordingActiveObject> mModuleObject;
    std::mutex mMutex;
    std::vector<Effect> mEffects;
};

Effect effect(Effect::Kind kind, int value = 0) {
    Effect result;
    result.kind = kind;
    result.value = value;
    return result;
}

Effect effectOf(const welt::Call& call) {
    Effect result;
    result.set = call.set;
    switch (call.kind) {
    case welt::Call::Kind::AddError:
        result.kind = Effect::Kind::AddError;
        result.value = call.error.getType();
        result.mri = call.error.getMri();
        result.hasCode = true;
        result.code = call.error.getCode();
        break;
    case welt::Call::Kind::RemoveErrors:
        result.kind = Effect::Kind::RemoveErrors;
        result.value = call.type;
        result.hasCode = call.code.hasValue();
        result.code = call.code.hasValue() ? call.code.value() : "";
        break;
    default:
        break;
    }
    return result;
}

Effect effectOf(const ConnectorCall& call) {
    switch (call.kind) {
    case ConnectorCall::Kind::RequestSystemState:
        return effect(Effect::Kind::RequestSystemState, call.state);
    case ConnectorCall::Kind::RequestEngineReboot:
        return effect(Effect::Kind::RequestEngineReboot);
    default:
        return effect(Effect::Kind::Other);
    }
}

// A client that records what it hears and, like a real one, answers prepareForOff at once.
class AnsweringClient : public IErrorHandlerClient {
public:
    explicit AnsweringClient(std::shared_ptr<EffectLog> log) : mLog(std::move(log)) {}

    void answerThrough(std::weak_ptr<IErrorHandler> server) { mServer = std::move(server); }

    void softswitchUnconsumed() override { mLog->add(effect(Effect::Kind::SoftswitchUnconsumed)); }
    void prepareForOff() override {
        mLog->add(effect(Effect::Kind::PrepareForOff));
        if (const auto server = mServer.lock()) {
            server->preparedForOff();
        }
    }
    void setErrorPresent(bool present) override {
        mLog->add(effect(Effect::Kind::SetErrorPresent, present ? 1 : 0));
    }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        Effect result = effect(Effect::Kind::NotifyDeviceState, first);
        result.second = second;
        mLog->add(result);
    }
    void notifySystemState(SystemState state) override {
        mLog->add(effect(Effect::Kind::NotifySystemState, state));
    }

private:
    const std::shared_ptr<EffectLog> mLog;
    std::weak_ptr<IErrorHandler> mServer;
};

// What the threads asked for, summed up once they have finished.
struct Traffic {
    long softswitchPresses = 0;
    long setClients = 0;
    std::multiset<std::string> raisedCodes;
    std::multiset<std::string> clearedCodes;
    std::multiset<int> requestedStates;
    std::multiset<int> notifiedStates;
    int deviceStates = 0; // sent with the values (thread, 0), (thread, 1), ...

    void add(const Traffic& other) {
        softswitchPresses += other.softswitchPresses;
        setClients += other.setClients;
        raisedCodes.insert(other.raisedCodes.begin(), other.raisedCodes.end());
        clearedCodes.insert(other.clearedCodes.begin(), other.clearedCodes.end());
        requestedStates.insert(other.requestedStates.begin(), other.requestedStates.end());
        notifiedStates.insert(other.notifiedStates.begin(), other.notifiedStates.end());
    }
};

welt::Error errorOfType(int type, const std::string& code) {
    welt::Error error;
    error.setType(welt::ErrorType{type});
    error.setMri("/engine/stress");
    error.setCode(code);
    return error;
}

// Lets the threads start at the same moment.
class StartLine {
public:
    explicit StartLine(int count) : mWaiting(count) {}
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (--mWaiting == 0) {
            mAllThere.notify_all();
        }
        mAllThere.wait(lock, [this] { return mWaiting == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mAllThere;
    int mWaiting;
};

// The calls of one thread: a fixed, seeded mix of every inbound operation.
Traffic runCaller(int thread, IErrorHandler& server, IControllerStateClient& controller,
                  const std::shared_ptr<IErrorHandlerClient>& client, StartLine& start) {
    static const SystemState requestable[] = {SystemStateStandby, SystemStateReboot, SystemStateShutdown,
                                              SystemStateSleep, SystemStatePowerSaving};
    static const SystemState notifiable[] = {SystemStateStandby, SystemStateReboot, SystemStateShutdown,
                                             SystemStateSleep, SystemStateInitiating};
    std::mt19937 random(static_cast<unsigned>(thread) * 7919u + 17u);
    Traffic traffic;
    std::vector<int> raisedByServer;
    int deviceSequence = 0;
    const int codeBase = (thread + 1) * 100000;
    start.arriveAndWait();
    for (int call = 0; call < callsPerThread; ++call) {
        const int code = codeBase + call;
        switch (random() % 13) {
        case 0:
            server.softswitchPressed();
            ++traffic.softswitchPresses;
            break;
        case 1:
            server.raiseControllerError(code);
            raisedByServer.push_back(code);
            traffic.raisedCodes.insert(std::to_string(code));
            break;
        case 2: {
            const int cleared = raisedByServer.empty() ? code : raisedByServer.back();
            if (!raisedByServer.empty()) {
                raisedByServer.pop_back();
            }
            server.clearControllerError(cleared);
            traffic.clearedCodes.insert(std::to_string(cleared));
            break;
        }
        case 3:
            server.preparedForOff();
            break;
        case 4: {
            const SystemState state = requestable[random() % 5];
            server.requestSystemState(state);
            traffic.requestedStates.insert(state);
            break;
        }
        case 5:
            controller.raiseControllerError(-code);
            traffic.raisedCodes.insert(std::to_string(-code));
            break;
        case 6:
        case 7:
            controller.notifyDeviceState(thread, deviceSequence++);
            break;
        case 8: {
            const SystemState state = notifiable[random() % 5];
            controller.notifySystemState(state);
            traffic.notifiedStates.insert(state);
            break;
        }
        case 9:
        case 10: {
            const welt::SetId set = random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary;
            std::vector<welt::Error> errors;
            const unsigned content = random() % 4;
            if (content & 1u) {
                errors.push_back(errorOfType(2, std::to_string(code)));
            }
            if (content & 2u) {
                errors.push_back(errorOfType(3, std::to_string(code)));
            }
            welt::setErrors(set, errors);
            break;
        }
        case 11:
            welt::serviceNotification(random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary,
                                      code);
            break;
        case 12:
            if (random() % 8 == 0) {
                server.setClient(client);
                ++traffic.setClients;
            }
            break;
        }
    }
    traffic.deviceStates = deviceSequence;
    return traffic;
}

// Replays the chart's effects (client notifications, controller requests, the soft switch's
// removals) as the chart can make them, phase by phase, and collects every departure.
class ChartReplay {
public:
    explicit ChartReplay(const Traffic& traffic) : mTraffic(traffic) {}

    void run(const std::vector<Effect>& effects) {
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const Effect& current = effects[i];
            switch (current.kind) {
            case Effect::Kind::NotifyDeviceState:
            case Effect::Kind::AddError:
                continue;
            case Effect::Kind::RemoveErrors:
                if (current.hasCode) {
                    continue;
                }
                i += softswitchRemovals(effects, i) - 1;
                continue;
            default:
                step(current);
            }
        }
        if (!mExpected.empty()) {
            fault("sequence cut short");
        }
    }

    enum class Phase { NoError, Preparing, Error };
    Phase phase() const { return mPhase; }
    const std::vector<std::string>& faults() const { return mFaults; }
    long unconsumedPresses() const { return mUnconsumed; }
    long softswitchSignals() const { return mSignals; }
    long passedRequests() const { return mPassedRequests; }
    long passedNotifications() const { return mPassedNotifications; }
    long preparations() const { return mPreparations; }
    long errorPhases() const { return mErrorPhases; }

private:
    enum class Expect { PrepareForOff, NotifySleep, EngineReboot, LastRequest, LastNotification };

    static bool rebootOrShutdown(int state) {
        return state == SystemStateReboot || state == SystemStateShutdown;
    }

    void fault(const std::string& what) {
        std::ostringstream text;
        text << what << " (effect " << mCount << ", phase " << static_cast<int>(mPhase) << ")";
        mFaults.push_back(text.str());
    }

    bool is(const Effect& e, Effect::Kind kind, int value) { return e.kind == kind && e.value == value; }

    void step(const Effect& e) {
        ++mCount;
        if (!mExpected.empty()) {
            expected(e);
            return;
        }
        switch (mPhase) {
        case Phase::NoError:
            noError(e);
            break;
        case Phase::Preparing:
            if (is(e, Effect::Kind::SetErrorPresent, 1)) {
                enterError();
            } else {
                fault("an effect while preparing for off");
            }
            break;
        case Phase::Error:
            error(e);
            break;
        }
    }

    void noError(const Effect& e) {
        if (e.kind == Effect::Kind::SoftswitchUnconsumed) {
            ++mUnconsumed;
        } else if (is(e, Effect::Kind::RequestSystemState, SystemStateService)) {
            mExpected = {Expect::PrepareForOff};
            mPhase = Phase::Preparing;
            ++mPreparations;
        } else if (e.kind == Effect::Kind::RequestSystemState) {
            passRequest(e.value);
        } else if (e.kind == Effect::Kind::NotifySystemState) {
            passNotification(e.value);
        } else if (is(e, Effect::Kind::SetErrorPresent, 1)) {
            enterError();
        } else {
            fault("an effect that no error-free state makes");
        }
    }

    void error(const Effect& e) {
        if (e.kind == Effect::Kind::RequestSystemState && rebootOrShutdown(e.value)) {
            passRequest(e.value);
        } else if (e.kind == Effect::Kind::NotifySystemState && rebootOrShutdown(e.value)) {
            passNotification(e.value);
        } else if (is(e, Effect::Kind::SetErrorPresent, 0)) {
            mExpected = {Expect::EngineReboot, Expect::LastRequest, Expect::LastNotification};
            mPhase = Phase::NoError;
        } else {
            fault("an effect that the error state does not pass");
        }
    }

    void enterError() {
        mExpected = {Expect::NotifySleep};
        mPhase = Phase::Error;
        ++mErrorPhases;
    }

    void expected(const Effect& e) {
        const Expect next = mExpected.front();
        mExpected.erase(mExpected.begin());
        switch (next) {
        case Expect::PrepareForOff:
            if (e.kind != Effect::Kind::PrepareForOff) {
                fault("prepareForOff expected after the service request");
            }
            break;
        case Expect::NotifySleep:
            if (!is(e, Effect::Kind::NotifySystemState, SystemStateSleep)) {
                fault("notifySystemState(Sleep) expected on entering the error state");
            }
            break;
        case Expect::EngineReboot:
            if (e.kind != Effect::Kind::RequestEngineReboot) {
                fault("requestEngineReboot expected on leaving the error state");
            }
            break;
        case Expect::LastRequest:
            if (e.kind != Effect::Kind::RequestSystemState || !requestedOrSleep(e.value)) {
                fault("the last requested state expected on leaving the error state");
            }
            break;
        case Expect::LastNotification:
            if (e.kind != Effect::Kind::NotifySystemState || !notifiedOrSleep(e.value)) {
                fault("the last notified state expected on leaving the error state");
            }
            break;
        }
    }

    bool requestedOrSleep(int state) const {
        return state == SystemStateSleep || mTraffic.requestedStates.count(state) > 0;
    }
    bool notifiedOrSleep(int state) const {
        return state == SystemStateSleep || mTraffic.notifiedStates.count(state) > 0;
    }

    void passRequest(int state) {
        ++mPassedRequests;
        if (mTraffic.requestedStates.count(state) == 0) {
            fault("a request for a state that nobody requested");
        }
    }

    void passNotification(int state) {
        ++mPassedNotifications;
        if (mTraffic.notifiedStates.count(state) == 0) {
            fault("a notification of a state that nobody notified");
        }
    }

    // The soft switch in the error state clears types 2 and 3 of both sets, in one run of four.
    std::size_t softswitchRemovals(const std::vector<Effect>& effects, std::size_t first) {
        ++mCount;
        const std::pair<welt::SetId, int> order[] = {{welt::SetId::Primary, 2},
                                                     {welt::SetId::Primary, 3},
                                                     {welt::SetId::Secondary, 2},
                                                     {welt::SetId::Secondary, 3}};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t i = first + k;
            if (i >= effects.size() || effects[i].kind != Effect::Kind::RemoveErrors || effects[i].hasCode ||
                effects[i].set != order[k].first || effects[i].value != order[k].second) {
                fault("the soft switch's four removals out of order");
                return k == 0 ? 1 : k;
            }
        }
        if (mPhase != Phase::Error || !mExpected.empty()) {
            fault("the soft switch's removals outside the error state");
        }
        ++mSignals;
        return 4;
    }

    const Traffic& mTraffic;
    Phase mPhase = Phase::NoError;
    std::vector<Expect> mExpected;
    std::vector<std::string> mFaults;
    long mCount = 0;
    long mUnconsumed = 0;
    long mSignals = 0;
    long mPassedRequests = 0;
    long mPassedNotifications = 0;
    long mPreparations = 0;
    long mErrorPhases = 0;
};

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
        mFactory = std::make_shared<RecordingObjectFactory>(ao::IObjectFactory::GetObjectFactory());
        ao::setObjectFactory(mFactory);
        welt::setCallObserver([log = mLog](const welt::Call& call) { log->add(effectOf(call)); });
        setConnectorCallObserver([log = mLog](const ConnectorCall& call) { log->add(effectOf(call)); });

        mLibrary.load();
        mLog->watch(mFactory->lastCreated());
        mModule = mLibrary.getVuskModule()("DALT_ErrorHandler Module");
        ASSERT_NE(mModule, nullptr);
        mModule->initModule();
        mModule->registerModule();
        mModule->connectModule();
        ao::waitUntilIdle();
        mServer = heldErrorHandler();
        mController = heldControllerStateClient();
        ASSERT_NE(mServer, nullptr);
        ASSERT_NE(mController, nullptr);
        mClient->answerThrough(mServer);
        mServer->setClient(mClient);
        ao::waitUntilIdle();
        mLog->take();
    }

    void TearDown() override {
        if (mModule != nullptr) {
            mModule->stopModule();
            mModule->disconnectModule();
        }
        ao::waitUntilIdle();
        // Nothing may keep a reference into the library (not even a weak one) once it is gone.
        mClient->answerThrough({});
        // The server holds the handler, which outlives the library with its state machine.
        tarn::test::keepUntilExit(std::move(mServer));
        mController.reset();
        resetConnector();
        welt::reset();
        ao::waitUntilIdle();
        mLibrary.unload();
        setConnectorCallObserver({});
        welt::setCallObserver({});
        ao::setObjectFactory(nullptr);
        fen::rask::setSink({});
    }

    std::vector<std::string> fatalMessages() {
        const std::lock_guard<std::mutex> lock(mFatalRecords->mutex);
        return std::move(mFatalRecords->messages);
    }

    struct FatalRecords {
        std::mutex mutex;
        std::vector<std::string> messages;
    };

    const std::shared_ptr<EffectLog> mLog = std::make_shared<EffectLog>();
    const std::shared_ptr<AnsweringClient> mClient = std::make_shared<AnsweringClient>(mLog);
    const std::shared_ptr<FatalRecords> mFatalRecords = std::make_shared<FatalRecords>();
    std::shared_ptr<RecordingObjectFactory> mFactory;
    ModuleLibrary mLibrary;
    vusk::IModule* mModule = nullptr;
    std::shared_ptr<IErrorHandler> mServer;
    std::shared_ptr<IControllerStateClient> mController;
};

std::multiset<std::string> codesOf(const std::vector<Effect>& effects, Effect::Kind kind) {
    std::multiset<std::string> codes;
    for (const Effect& e : effects) {
        if (e.kind == kind && e.hasCode) {
            codes.insert(e.code);
        }
    }
    return codes;
}

TEST_F(StressTest, ConcurrentCallersEachTakeEffectOnceOnTheActiveObject) {
    StartLine start(threadCount);
    std::vector<Traffic> perThread(threadCount);
    std::vector<std::thread> callers;
    for (int thread = 0; thread < threadCount; ++thread) {
        callers.emplace_back(
            [&, thread] { perThread[thread] = runCaller(thread, *mServer, *mController, mClient, start); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    ao::waitUntilIdle();
    // The last lists of both sets are empty, so the chart ends free of errors.
    welt::setErrors(welt::SetId::Primary, {});
    welt::setErrors(welt::SetId::Secondary, {});
    ao::waitUntilIdle();
    const std::vector<Effect> effects = mLog->take();

    Traffic traffic;
    for (const Traffic& part : perThread) {
        traffic.add(part);
    }

    EXPECT_TRUE(
        std::all_of(effects.begin(), effects.end(), [](const Effect& e) { return e.onModuleThread; }));
    EXPECT_TRUE(std::none_of(effects.begin(), effects.end(),
                             [](const Effect& e) { return e.kind == Effect::Kind::Other; }));

    // Raised and cleared controller errors: exactly one write each, on the first set only.
    EXPECT_EQ(codesOf(effects, Effect::Kind::AddError), traffic.raisedCodes);
    EXPECT_EQ(codesOf(effects, Effect::Kind::RemoveErrors), traffic.clearedCodes);
    for (const Effect& e : effects) {
        if (e.hasCode) {
            EXPECT_EQ(e.set, welt::SetId::Primary);
            EXPECT_EQ(e.value, 2);
        }
        if (e.kind == Effect::Kind::AddError) {
            EXPECT_EQ(e.mri, "/controller");
        }
    }

    // Device states: each exactly once, those of one caller in its order.
    std::vector<std::vector<int>> deviceStates(threadCount);
    for (const Effect& e : effects) {
        if (e.kind == Effect::Kind::NotifyDeviceState) {
            ASSERT_GE(e.value, 0);
            ASSERT_LT(e.value, threadCount);
            deviceStates[e.value].push_back(e.second);
        }
    }
    for (int thread = 0; thread < threadCount; ++thread) {
        std::vector<int> sent(perThread[thread].deviceStates);
        std::iota(sent.begin(), sent.end(), 0);
        EXPECT_EQ(deviceStates[thread], sent) << "caller " << thread;
    }

    // Every repeated setClient is reported once, and the client stays registered.
    EXPECT_EQ(fatalMessages(), std::vector<std::string>(traffic.setClients, "mClient already set"));

    ChartReplay replay(traffic);
    replay.run(effects);
    EXPECT_THAT(replay.faults(), IsEmpty());
    EXPECT_TRUE(replay.phase() == ChartReplay::Phase::NoError) << "the chart did not end free of errors";
    EXPECT_LE(replay.unconsumedPresses() + replay.softswitchSignals(), traffic.softswitchPresses);
    EXPECT_LE(replay.passedRequests(), static_cast<long>(traffic.requestedStates.size()));
    EXPECT_LE(replay.passedNotifications(), static_cast<long>(traffic.notifiedStates.size()));
    EXPECT_LE(replay.preparations(), replay.errorPhases());
    // The storm did drive the chart through its error phases.
    EXPECT_GT(replay.errorPhases(), 0);

    // Afterwards the module answers like a fresh one without errors.
    mServer->softswitchPressed();
    mServer->requestSystemState(SystemStateStandby);
    ao::waitUntilIdle();
    const std::vector<Effect> after = mLog->take();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].kind, Effect::Kind::SoftswitchUnconsumed);
    EXPECT_EQ(after[1].kind, Effect::Kind::RequestSystemState);
    EXPECT_EQ(after[1].value, SystemStateStandby);
    EXPECT_THAT(fatalMessages(), IsEmpty());
}

} // namespace
