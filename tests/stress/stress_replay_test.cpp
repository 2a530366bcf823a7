// Concurrent callers with the host's stop and disconnect among them, then the same calls once
// more on a freshly loaded module, one at a time, in the order in which the active object took
// them. Both runs must have made exactly the same calls on the client, the controller-state
// service and the error service, and written the same fatal records, all on the active object's
// thread: whatever the interleaving, the module behaves as if the calls had come one by one.
//
// The active object is wrapped so that every post is logged in queue order: the posts of the
// callers with the call that made them, the module's own posts as such. Each caller's call must
// post exactly one task. The replay enforces the logged queue order on every post, the module's
// own included, so that tasks run in the same order in both runs.
#include "module_library.h"

#include <IErrorHandler.h>
#include <IErrorHandlerClient.h>
#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/IWelt.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
namespace ao = tarn::iface::ao;
namespace vusk = tarn::iface::vusk;
namespace welt = tarn::iface::welt;
using ::testing::IsEmpty;

constexpr int kCallers = 6;
constexpr int kCallsPerCaller = 1000;
// The last tenth of each caller's calls comes after the host has disconnected.
constexpr int kAfterDisconnect = kCallsPerCaller - kCallsPerCaller / 10;

// One inbound call, with what it carried.
struct Call {
    enum class Kind {
        SetClient,
        Softswitch,
        Raise,
        Clear,
        Prepared,
        Request,
        ControllerRaise,
        Device,
        State,
        Errors,
        Stop,
        Disconnect,
        ModulePost, // not a call: a task that the module posted itself
    };
    Kind kind = Kind::ModulePost;
    int value = 0;
    int second = 0;
    welt::SetId set = welt::SetId::Primary;
    std::vector<welt::Error> errors;
};

Call callOf(Call::Kind kind) {
    Call call;
    call.kind = kind;
    return call;
}

// Per thread: the inbound call being made, the posts it made, and whether the running task came
// from outside.
thread_local const Call* tCalling = nullptr;
thread_local int tPosts = 0;
thread_local bool tInboundTask = false;

// Every post in queue order. Recording, it logs each post; replaying, it lets each post through
// only when it is the next one of the recorded log.
class Sequencer {
public:
    void record() { mReplay = false; }
    void replay(std::vector<Call> log) {
        mLog = std::move(log);
        mReplay = true;
    }
    // Posts are logged or ordered only between on() and stop().
    void on() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOff = false;
        mNext = 0;
    }
    void stop() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOff = true;
        mChanged.notify_all();
    }

    void post(ao::IActiveObject& object, const std::function<void()>& task) {
        std::unique_lock<std::mutex> lock(mMutex);
        const bool inbound = tCalling != nullptr;
        if (inbound) {
            ++tPosts;
        }
        if (!mOff && mReplay && !inbound) {
            mChanged.wait(lock, [this] {
                return mOff || mDiverged || mNext >= mLog.size() ||
                       mLog[mNext].kind == Call::Kind::ModulePost;
            });
            if (mNext >= mLog.size() && !mOff) {
                mDiverged = true;
            }
        }
        if (!mOff && !mReplay) {
            mLog.push_back(inbound ? *tCalling : callOf(Call::Kind::ModulePost));
        }
        ++mNext;
        ++mPending;
        object.post([this, task, inbound] {
            tInboundTask = inbound;
            task();
            tInboundTask = false;
            const std::lock_guard<std::mutex> done(mMutex);
            --mPending;
            mChanged.notify_all();
        });
        mChanged.notify_all();
    }

    // Replaying: waits until the recorded post at index is due. Gives up (and marks the runs as
    // different) when the module stops short of the posts that came before it.
    void awaitTurn(std::size_t index) {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                if (mNext == index || mDiverged) {
                    return;
                }
                if (mPending == 0 && mNext < index) {
                    mDiverged = true;
                    mChanged.notify_all();
                    return;
                }
            }
            // Polled rather than waited on with a timeout, which ThreadSanitizer misreads here.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::vector<Call> log() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLog;
    }
    bool diverged() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mDiverged || (mReplay && mNext != mLog.size());
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Call> mLog;
    std::size_t mNext = 0;
    long mPending = 0;
    bool mReplay = false;
    bool mDiverged = false;
    bool mOff = true;
};

class SequencedObject : public ao::IActiveObject {
public:
    SequencedObject(std::shared_ptr<ao::IActiveObject> object, std::shared_ptr<Sequencer> sequencer)
        : mObject(std::move(object)), mSequencer(std::move(sequencer)) {}

    const std::string& name() const override { return mObject->name(); }
    void post(const std::function<void()>& task) override { mSequencer->post(*mObject, task); }
    bool isActiveObjectThread() const override { return mObject->isActiveObjectThread(); }

private:
    const std::shared_ptr<ao::IActiveObject> mObject;
    const std::shared_ptr<Sequencer> mSequencer;
};

class SequencedFactory : public ao::IObjectFactory {
public:
    SequencedFactory(std::shared_ptr<ao::IObjectFactory> runtime, std::shared_ptr<Sequencer> sequencer)
        : mRuntime(std::move(runtime)), mSequencer(std::move(sequencer)) {}

    std::string runtimeName() const override { return mRuntime->runtimeName(); }
    std::shared_ptr<ao::IActiveObject> createActiveObject(const std::string& name) override {
        auto object = std::make_shared<SequencedObject>(mRuntime->createActiveObject(name), mSequencer);
        const std::lock_guard<std::mutex> lock(mMutex);
        mLast = object;
        ++mCreated;
        return object;
    }

    std::weak_ptr<SequencedObject> last() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }
    int created() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mCreated;
    }

private:
    const std::shared_ptr<ao::IObjectFactory> mRuntime;
    const std::shared_ptr<Sequencer> mSequencer;
    mutable std::mutex mMutex;
    std::weak_ptr<SequencedObject> mLast;
    int mCreated = 0;
};

// What the module did to the components around it, each line tagged with the kind of task that
// did it; anything done off the active object's thread is tagged as such.
class Effects {
public:
    void watch(std::weak_ptr<SequencedObject> object) { mObject = std::move(object); }

    void add(const std::string& what) {
        const auto object = mObject.lock();
        const char* const where = !object || !object->isActiveObjectThread() ? "OFF THE ACTIVE OBJECT "
                                  : tInboundTask                             ? "in "
                                                                             : "out ";
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(where + what);
    }

    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return std::move(mLines);
    }

private:
    std::weak_ptr<SequencedObject> mObject;
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

std::string errorText(const welt::Error& error) {
    return std::to_string(error.getType()) + ":" + error.getCode() + ":" + error.getMri();
}

// An error service whose sets hand each subscriber exactly the lists given to deliver and nothing
// else: the module's own writes are recorded but not reported back, so that no list depends on
// how the callers' changes and the module's writes interleaved inside the service.
class ErrorSet : public welt::IErrorSet {
public:
    ErrorSet(std::shared_ptr<Effects> effects, std::string name)
        : mEffects(std::move(effects)), mName(std::move(name)) {}

    void subscribe(const std::string&, std::shared_ptr<welt::IErrorClient> client) override {
        const std::lock_guard<std::mutex> lock(mMutex);
        mClients.push_back(std::move(client));
    }
    void addError(const welt::Error& error) override {
        mEffects->add(mName + " addError " + errorText(error));
    }
    void removeErrors(welt::ErrorType type, const welt::OptionalString& code) override {
        mEffects->add(mName + " removeErrors " + std::to_string(type) + " " +
                      (code.hasValue() ? code.value() : "(any)"));
    }

    void deliver(const std::vector<welt::Error>& errors) {
        std::vector<std::shared_ptr<welt::IErrorClient>> clients;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            clients = mClients;
        }
        for (const auto& client : clients) {
            client->errorsChanged(errors);
        }
    }

private:
    const std::shared_ptr<Effects> mEffects;
    const std::string mName;
    std::mutex mMutex;
    std::vector<std::shared_ptr<welt::IErrorClient>> mClients;
};

class ErrorService : public welt::IWelt {
public:
    explicit ErrorService(const std::shared_ptr<Effects>& effects)
        : mPrimary(std::make_shared<ErrorSet>(effects, "primary")),
          mSecondary(std::make_shared<ErrorSet>(effects, "secondary")) {}

    std::string serviceName() const override { return "replayable error service"; }
    std::shared_ptr<welt::IErrorSet> openErrorSet(const std::string&) override { return mPrimary; }
    std::shared_ptr<welt::IErrorSet> openSecondaryErrorSet(const std::string&) override { return mSecondary; }

    ErrorSet& set(welt::SetId id) { return id == welt::SetId::Primary ? *mPrimary : *mSecondary; }

private:
    const std::shared_ptr<ErrorSet> mPrimary;
    const std::shared_ptr<ErrorSet> mSecondary;
};

// Records what it hears; while the calls are recorded it answers prepareForOff at once, as a
// real client would. In the replay the answer is one of the replayed calls.
class Client : public IErrorHandlerClient {
public:
    Client(std::shared_ptr<Effects> effects, std::function<void()> answer)
        : mEffects(std::move(effects)), mAnswer(std::move(answer)) {}

    void softswitchUnconsumed() override { mEffects->add("client softswitchUnconsumed"); }
    void prepareForOff() override {
        mEffects->add("client prepareForOff");
        if (mAnswer) {
            mAnswer();
        }
    }
    void setErrorPresent(bool present) override {
        mEffects->add(std::string("client setErrorPresent ") + (present ? "true" : "false"));
    }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        mEffects->add("client notifyDeviceState " + std::to_string(first) + " " + std::to_string(second));
    }
    void notifySystemState(SystemState state) override {
        mEffects->add("client notifySystemState " + std::to_string(state));
    }

private:
    const std::shared_ptr<Effects> mEffects;
    std::function<void()> mAnswer;
};

class StressReplay : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("none");
        fen::rask::setSink([this](const fen::rask::Record& record) {
            if (record.fatal) {
                mEffects->add("fatal " + record.message);
            }
        });
        vusk::setConfirmationListener([this](vusk::Module&, vusk::Confirmation confirmation) {
            mEffects->add(std::string("host ") + vusk::confirmationName(confirmation));
        });
        setConnectorCallObserver([this](const ConnectorCall& call) {
            switch (call.kind) {
            case ConnectorCall::Kind::RequestSystemState:
                return mEffects->add("controller requestSystemState " + std::to_string(call.state));
            case ConnectorCall::Kind::RequestEngineReboot:
                return mEffects->add("controller requestEngineReboot");
            case ConnectorCall::Kind::SetErrorHandler:
                return mEffects->add("connector setErrorHandler");
            case ConnectorCall::Kind::SetClient:
                return mEffects->add("controller setClient");
            }
        });
        mFactory = std::make_shared<SequencedFactory>(ao::IObjectFactory::GetObjectFactory(), mSequencer);
        ao::setObjectFactory(mFactory);
    }

    void TearDown() override {
        mSequencer->stop();
        welt::setService(nullptr);
        setConnectorCallObserver({});
        vusk::setConfirmationListener({});
        fen::rask::setSink({});
        ao::setObjectFactory(nullptr);
    }

    // Loads the library and brings the module up to a connected handler with a client.
    void start(const std::shared_ptr<Client>& client) {
        mWelt = std::make_shared<ErrorService>(mEffects);
        welt::setService(mWelt);
        const int created = mFactory->created();
        mLibrary.load();
        ASSERT_EQ(mFactory->created(), created + 1) << "the library was not loaded afresh";
        mEffects->watch(mFactory->last());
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
        mServer->setClient(client);
        ao::waitUntilIdle();
        mEffects->take();
    }

    // Lets go of everything and unloads the library; what the library made and the stand-ins held
    // is kept, since the handler outlives the library by design.
    void finish() {
        ao::waitUntilIdle();
        mSequencer->stop();
        tarn::test::keepUntilExit(std::move(mServer));
        tarn::test::keepUntilExit(std::move(mController));
        tarn::test::keepUntilExit(std::move(mWelt));
        welt::setService(nullptr);
        resetConnector();
        ao::waitUntilIdle();
        mModule = nullptr;
        mLibrary.unload();
    }

    // Makes one call as the current thread's inbound call; false unless it posted exactly one task.
    bool make(const Call& call, const std::shared_ptr<IErrorHandlerClient>& client) {
        tCalling = &call;
        tPosts = 0;
        switch (call.kind) {
        case Call::Kind::SetClient:
            mServer->setClient(client);
            break;
        case Call::Kind::Softswitch:
            mServer->softswitchPressed();
            break;
        case Call::Kind::Raise:
            mServer->raiseControllerError(call.value);
            break;
        case Call::Kind::Clear:
            mServer->clearControllerError(call.value);
            break;
        case Call::Kind::Prepared:
            mServer->preparedForOff();
            break;
        case Call::Kind::Request:
            mServer->requestSystemState(static_cast<SystemState>(call.value));
            break;
        case Call::Kind::ControllerRaise:
            mController->raiseControllerError(call.value);
            break;
        case Call::Kind::Device:
            mController->notifyDeviceState(call.value, call.second);
            break;
        case Call::Kind::State:
            mController->notifySystemState(static_cast<SystemState>(call.value));
            break;
        case Call::Kind::Errors:
            mWelt->set(call.set).deliver(call.errors);
            break;
        case Call::Kind::Stop:
            mModule->stopModule();
            break;
        case Call::Kind::Disconnect:
            mModule->disconnectModule();
            break;
        case Call::Kind::ModulePost:
            break;
        }
        tCalling = nullptr;
        return tPosts == 1;
    }

    static Call randomCall(std::mt19937& random, int caller, int index) {
        static const int states[] = {SystemStateStandby, SystemStateReboot,  SystemStateShutdown,
                                     SystemStateSleep,   SystemStateService, 13};
        Call call;
        const int code = (caller + 1) * 100000 + index;
        switch (random() % 12) {
        case 0:
            call.kind = Call::Kind::Softswitch;
            break;
        case 1:
            call.kind = Call::Kind::Raise, call.value = code;
            break;
        case 2:
            call.kind = Call::Kind::Clear, call.value = code - 1;
            break;
        case 3:
            call.kind = Call::Kind::Prepared;
            break;
        case 4:
            call.kind = Call::Kind::Request, call.value = states[random() % 6];
            break;
        case 5:
            call.kind = Call::Kind::ControllerRaise, call.value = -code;
            break;
        case 6:
            call.kind = Call::Kind::Device, call.value = caller, call.second = index;
            break;
        case 7:
            call.kind = Call::Kind::State, call.value = states[random() % 6];
            break;
        case 8:
        case 9:
        case 10: {
            call.kind = Call::Kind::Errors;
            call.set = random() % 2 == 0 ? welt::SetId::Primary : welt::SetId::Secondary;
            const unsigned content = random() % 4;
            for (int type : {2, 3}) {
                if (content & (type == 2 ? 1u : 2u)) {
                    welt::Error error;
                    error.setType(welt::ErrorType{type});
                    error.setCode(std::to_string(code));
                    call.errors.push_back(error);
                }
            }
            break;
        }
        default:
            call.kind = random() % 10 == 0 ? Call::Kind::SetClient : Call::Kind::Softswitch;
            break;
        }
        return call;
    }

    const std::shared_ptr<Sequencer> mSequencer = std::make_shared<Sequencer>();
    const std::shared_ptr<Effects> mEffects = std::make_shared<Effects>();
    std::shared_ptr<SequencedFactory> mFactory;
    tarn::test::ModuleLibrary mLibrary;
    vusk::IModule* mModule = nullptr;
    std::shared_ptr<IErrorHandler> mServer;
    std::shared_ptr<IControllerStateClient> mController;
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
    ao::waitUntilIdle();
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
    ao::waitUntilIdle();
    const bool diverged = mSequencer->diverged();
    const std::vector<std::string> replayed = mEffects->take();
    finish();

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
    EXPECT_GT(std::count(concurrent.begin(), concurrent.end(), "out client setErrorPresent true"), 0);
    EXPECT_EQ(std::count(concurrent.begin(), concurrent.end(), "in host confirmStopModule"), 1);
    EXPECT_EQ(std::count(concurrent.begin(), concurrent.end(), "in host confirmDisconnectModule"), 1);
}

} // namespace
