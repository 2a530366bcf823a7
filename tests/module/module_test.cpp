// The module library as its host sees it: loaded by file name, found through GetVuskModule and
// driven through its lifecycle, with every call that reaches the outside components recorded in
// the order in which they arrive.
#include <CallText.h>
#include <IErrorHandler.h>
#include <StandInObserver.h>
#include <error_present_calls.h>
#include <fen_rask_host.h>
#include <records.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/hostkit/KeepUntilExit.h>
#include <tarn/hostkit/Lifecycle.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tarn::dvcprx::dalt_mirel;
namespace ao = tarn::iface::ao;
namespace vusk = tarn::iface::vusk;
namespace welt = tarn::iface::welt;
using tarn::calls::Outbound;
using tarn::hostkit::ActiveObjectWatch;
using tarn::hostkit::ModuleLibrary;
using tarn::hostkit::Step;
using tarn::hostkit::WatchedObject;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const char moduleName[] = "DALT_ErrorHandler Module";

// What reached the outside, in arrival order, each entry with whether it arrived on the module's
// active-object thread.
class Journal {
public:
    struct Entry {
        std::string text;
        bool onModuleThread = false;
    };

    void watch(std::weak_ptr<WatchedObject> moduleObject) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mModuleObject = std::move(moduleObject);
    }

    void add(std::string text) {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto object = mModuleObject.lock();
        mEntries.push_back({std::move(text), object && object->isActiveObjectThread()});
    }

    // A call as the simulator prints it. The sets' reports are what reaches the module, and are
    // left out.
    void add(const Outbound& call) {
        if (!call.is(Outbound::Kind::Report)) {
            add(tarn::calls::lineOf(call));
        }
    }

    // The texts recorded since the last call, which starts the journal afresh.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> texts;
        for (const Entry& entry : mEntries) {
            texts.push_back(entry.text);
            mTaken.push_back(entry);
        }
        mEntries.clear();
        return texts;
    }

    // The texts taken so far that did not arrive on the module's thread.
    std::vector<std::string> offModuleThread() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> texts;
        for (const Entry& entry : mTaken) {
            if (!entry.onModuleThread) {
                texts.push_back(entry.text);
            }
        }
        return texts;
    }

private:
    mutable std::mutex mMutex;
    std::weak_ptr<WatchedObject> mModuleObject;
    std::vector<Entry> mEntries;
    std::vector<Entry> mTaken;
};

// What the outside hears when the error goes and no state was requested or notified meanwhile.
// (A function: the state names' table is built by another file's initialiser.)
std::vector<std::string> leavingTheError() {
    return linesOf(errorExit(SystemStateSleep, SystemStateSleep));
}

// A client that writes what it hears to the journal.
std::shared_ptr<IErrorHandlerClient> clientFor(const std::shared_ptr<Journal>& journal) {
    return std::make_shared<tarn::calls::RecordingClient>(
        [journal](const Outbound& call) { journal->add(call); });
}

welt::Error countedError() {
    welt::Error error;
    error.setType(welt::ErrorType{2});
    error.setMri("/engine/fuser");
    error.setCode("4711");
    return error;
}

// A host around the loaded library: every outside component reports to the journal, trace
// lines of level 1 and fatal records included.
class ModuleHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("1");
        fen::rask::setSink([journal = mJournal, records = mRecords](const fen::rask::Record& record) {
            records->add(record);
            journal->add((record.fatal ? "fatal " : "trace ") + record.message);
        });
        mWatch = std::make_unique<ActiveObjectWatch>();
        mStandIns = std::make_unique<tarn::calls::StandInObserver>(
            [journal = mJournal](const Outbound& call) { journal->add(call); });

        mLibrary = ModuleLibrary::loadBesideProgram();
        mJournal->watch(mWatch->lastCreated());
        mModuleObject = mWatch->lastCreated();
        awaitModuleThread();
    }

    void TearDown() override {
        settle();
        releaseHeldAdapters();
        mLibrary.reset();
        mStandIns.reset();
        mWatch.reset();
        fen::rask::setSink({});
        EXPECT_THAT(mJournal->offModuleThread(), IsEmpty());
    }

    vusk::IModule& module() {
        vusk::IModule* module = mLibrary->getModule(moduleName);
        EXPECT_NE(module, nullptr);
        return *module;
    }

    static void settle() { ao::waitUntilIdle(); }

    // Returns once the module's active object has run a task. Its thread was started while the
    // library was being loaded, and on Windows it cannot begin before the load is complete; the
    // runtime waits for that thread when the object goes, so an unload that came first would
    // never finish.
    void awaitModuleThread() {
        const auto ran = std::make_shared<std::promise<void>>();
        mModuleObject.lock()->post([ran] { ran->set_value(); });
        ran->get_future().wait();
    }

    // The connector and the error service hold adapters whose code lives in the library; they
    // let go of them before the library goes. The server holds the handler, which outlives the
    // library anyway once it has a state machine; it is kept instead of released.
    static void releaseHeldAdapters() {
        if (std::shared_ptr<IErrorHandler> server = heldErrorHandler()) {
            tarn::hostkit::keepUntilExit(std::move(server));
        }
        resetConnector();
        welt::reset();
        settle();
    }

    long moduleObjectHolders() const { return mModuleObject.use_count(); }
    long postsToModuleObject() const { return mModuleObject.lock()->posts(); }

    // Keeps the module's active object busy until the returned promise is set.
    std::promise<void> blockModuleObject() {
        std::promise<void> release;
        mModuleObject.lock()->post([released = release.get_future().share()] { released.wait(); });
        return release;
    }

    // Every record that the trace library wrote, in order.
    struct Records {
        void add(const fen::rask::Record& record) {
            const std::lock_guard<std::mutex> lock(mutex);
            records.push_back(record);
        }
        std::vector<fen::rask::Record> taken() {
            const std::lock_guard<std::mutex> lock(mutex);
            return std::move(records);
        }
        std::mutex mutex;
        std::vector<fen::rask::Record> records;
    };

    const std::shared_ptr<Journal> mJournal = std::make_shared<Journal>();
    const std::shared_ptr<Records> mRecords = std::make_shared<Records>();
    std::unique_ptr<ActiveObjectWatch> mWatch;
    std::unique_ptr<tarn::calls::StandInObserver> mStandIns;
    // Held weakly, so that the test does not count among its holders.
    std::weak_ptr<WatchedObject> mModuleObject;
    std::unique_ptr<ModuleLibrary> mLibrary;
};

} // namespace

namespace tarn::hostkit {

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

} // namespace tarn::hostkit

namespace {

using tarn::hostkit::kConnectModule;
using tarn::hostkit::kDisconnectModule;
using tarn::hostkit::kInitModule;
using tarn::hostkit::kRegisterModule;
using tarn::hostkit::kStopModule;

namespace records = tarn::dvcprx::dalt_mirel::records;

// A lifecycle step's trace line and a fatal record of the module's records, as the journal has them.
std::string traced(const tarn::lang::TraceLine<0>& line) {
    return std::string("trace ") + line.format;
}
std::string fatal(const records::FatalRecord& record) {
    return std::string("fatal ") + record.text;
}

std::string confirmed(const Step& step) {
    return std::string("< host ") + vusk::confirmationName(step.confirmation);
}

std::vector<std::string> only(const std::vector<std::string>& texts, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& text : texts) {
        if (text.rfind(prefix, 0) == 0) {
            kept.push_back(text);
        }
    }
    return kept;
}

TEST_F(ModuleHostTest, LibraryExportsGetVuskModuleAndNothingElse) {
    EXPECT_THAT(mLibrary->exportedNames(), ElementsAre("GetVuskModule"));
    EXPECT_NE(mLibrary->entry(), nullptr);
}

TEST_F(ModuleHostTest, LoadingRegistersTheModuleAndCreatesItsActiveObject) {
    vusk::IModule* found = mLibrary->getModule(moduleName);

    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, vusk::Module::GetModule(moduleName));
    const auto* base = dynamic_cast<vusk::Module*>(found);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->name(), moduleName);
    EXPECT_THAT(mWatch->createdNames(), ElementsAre("DALT ErrorHandler"));
    EXPECT_THAT(mJournal->take(), IsEmpty());
}

TEST_F(ModuleHostTest, GetVuskModuleHandsOnWhatTheRegistryHasForOtherNames) {
    for (const std::string name : {"", "DALT_ErrorHandler", "dalt_errorhandler module", "DALT ErrorHandler",
                                   "DALT_ErrorHandler Module "}) {
        EXPECT_EQ(mLibrary->getModule(name), vusk::Module::GetModule(name)) << '"' << name << '"';
        EXPECT_EQ(mLibrary->getModule(name), nullptr) << '"' << name << '"';
    }
}

TEST_F(ModuleHostTest, WholeLifecycleReachesTheOutsideInOrder) {
    module().initModule();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAre(traced(records::initModule), "< host confirmInitModule"));

    module().registerModule();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAre(traced(records::registerModule), "< connector setErrorHandler",
                                              "< host confirmRegisterModule"));

    module().connectModule();
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre(traced(records::connectModule), "< welt openErrorSet DaltErrorHandler",
                            "< welt openSecondaryErrorSet DaltErrorHandler",
                            "< primary subscribe DaltErrorHandler", "< secondary subscribe DaltErrorHandler",
                            "< controller setClient", "< host confirmConnectModule"));

    std::shared_ptr<IErrorHandler> server = heldErrorHandler();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(heldControllerStateClient(), nullptr);
    server->setClient(clientFor(mJournal));
    settle();
    EXPECT_THAT(mJournal->take(), IsEmpty());

    welt::setErrors(welt::SetId::Primary, {countedError()});
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre("< controller requestSystemState SystemStateService", "< client prepareForOff"));

    server->preparedForOff();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAreArray(linesOf(errorEntry())));

    welt::setErrors(welt::SetId::Primary, {});
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAreArray(leavingTheError()));

    module().stopModule();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAre(traced(records::stopModule), "< host confirmStopModule"));

    module().disconnectModule();
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre(traced(records::disconnectModule), "< host confirmDisconnectModule"));

    // Unloading drops the module's two references (its own and its inner data's) on this
    // thread; the handler, alive with its state machine, keeps its own.
    server.reset();
    releaseHeldAdapters();
    const long holdersBefore = moduleObjectHolders();
    const long postsBefore = postsToModuleObject();
    mLibrary.reset();
    settle();
    EXPECT_EQ(vusk::Module::GetModule(moduleName), nullptr);
    EXPECT_EQ(moduleObjectHolders(), holdersBefore - 2);
    EXPECT_GT(moduleObjectHolders(), 0) << "the handler";
    EXPECT_EQ(postsToModuleObject(), postsBefore);
    EXPECT_THAT(mJournal->take(), IsEmpty());
}

TEST_F(ModuleHostTest, EachStepReturnsAtOnceAndIsConfirmedOnTheActiveObjectAfterItsTraceLine) {
    module().initModule();
    settle();
    mJournal->take();
    for (const Step& step : {kRegisterModule, kConnectModule, kStopModule, kDisconnectModule}) {
        std::promise<void> release = blockModuleObject();
        (module().*step.operation)();
        EXPECT_THAT(mJournal->take(), IsEmpty()) << step.name;

        release.set_value();
        settle();
        const std::vector<std::string> texts = mJournal->take();
        EXPECT_THAT(only(texts, "trace"), ElementsAre(std::string("trace ") + step.name));
        EXPECT_THAT(only(texts, "< host"), ElementsAre(confirmed(step)));
        EXPECT_EQ(texts.front(), std::string("trace ") + step.name);
        EXPECT_EQ(texts.back(), confirmed(step));
        for (const fen::rask::Record& record : mRecords->taken()) {
            EXPECT_FALSE(record.fatal) << record.message;
            EXPECT_EQ(record.level, 1);
            EXPECT_EQ(record.component, "DALT_MIREL2");
            // Relative to the source tree, whichever folder the module was built in.
            EXPECT_EQ(record.file, "errorhandler/src/module.cpp");
        }
    }
}

TEST_F(ModuleHostTest, InitModuleReturnsBeforeItsTaskRuns) {
    const long holdersOfModuleAlone = moduleObjectHolders();
    std::promise<void> release = blockModuleObject();
    module().initModule();
    EXPECT_THAT(mJournal->take(), IsEmpty());
    EXPECT_EQ(moduleObjectHolders(), holdersOfModuleAlone) << "no handler yet";

    release.set_value();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAre(traced(records::initModule), "< host confirmInitModule"));
}

TEST_F(ModuleHostTest, SecondInitModuleIsReportedAndKeepsTheRunningHandler) {
    module().initModule();
    module().registerModule();
    module().connectModule();
    settle();
    mJournal->take();
    const long holdersWithHandler = moduleObjectHolders();

    module().initModule();
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre(traced(records::initModule), fatal(records::handlerAlreadySet)));
    EXPECT_EQ(moduleObjectHolders(), holdersWithHandler);

    // The stop reaches the chart that register started.
    module().stopModule();
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAre(traced(records::stopModule), "< host confirmStopModule"));
}

// A client that lets an exception escape its callback ends the process on both targets, as an
// uncaught exception does, with the exception named; the module goes on with nothing.
TEST_F(ModuleHostTest, AClientCallbackThatThrowsEndsTheProcessNamingTheException) {
    class ThrowingClient : public tarn::calls::RecordingClient {
    public:
        ThrowingClient() : RecordingClient({}) {}
        void softswitchUnconsumed() override { throw std::runtime_error("client failed"); }
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            module().initModule();
            module().registerModule();
            settle();
            heldErrorHandler()->setClient(std::make_shared<ThrowingClient>());
            module().connectModule();
            heldErrorHandler()->softswitchPressed();
            settle();
        },
        ::testing::AllOf(::testing::HasSubstr("'std::runtime_error'"),
                         ::testing::HasSubstr("client failed")));
}

class StepBeforeInitTest : public ModuleHostTest, public ::testing::WithParamInterface<Step> {};

TEST_P(StepBeforeInitTest, IsReportedAndNeitherRunNorConfirmed) {
    const Step& step = GetParam();
    (module().*step.operation)();
    settle();

    EXPECT_THAT(mJournal->take(),
                ElementsAre(std::string("trace ") + step.name, fatal(records::handlerNotSet)));
    const std::vector<fen::rask::Record> records = mRecords->taken();
    ASSERT_EQ(records.size(), 2u);
    const fen::rask::Record& record = records.back();
    EXPECT_TRUE(record.fatal);
    EXPECT_EQ(record.group, 1);
    EXPECT_EQ(record.number, 11504);
    EXPECT_EQ(record.component, "DALT_MIREL2");
    // Relative to the source tree, whichever folder the module was built in.
    EXPECT_EQ(record.file, "errorhandler/src/module.cpp");
}

INSTANTIATE_TEST_SUITE_P(LifecycleSteps, StepBeforeInitTest,
                         ::testing::Values(kRegisterModule, kConnectModule, kStopModule, kDisconnectModule),
                         [](const ::testing::TestParamInfo<Step>& step) {
                             return std::string(step.param.name);
                         });

// A step out of the host's order, after the steps that came before it.
struct OutOfOrder {
    const char* name;
    std::vector<Step> before;
    Step step;
    const char* refusal;
};

void PrintTo(const OutOfOrder& road, std::ostream* out) {
    *out << road.name;
}

const OutOfOrder outOfOrder[] = {
    {"SecondRegister", {kInitModule, kRegisterModule}, kRegisterModule, records::machineAlreadySet.text},
    {"RegisterAfterStop",
     {kInitModule, kRegisterModule, kConnectModule, kStopModule},
     kRegisterModule,
     records::machineAlreadySet.text},
    {"ConnectBeforeRegister", {kInitModule}, kConnectModule, records::machineNotSet.text},
    {"SecondConnect",
     {kInitModule, kRegisterModule, kConnectModule},
     kConnectModule,
     records::weltAlreadySet.text},
    {"ConnectAfterStop",
     {kInitModule, kRegisterModule, kConnectModule, kStopModule},
     kConnectModule,
     records::weltAlreadySet.text},
    {"StopBeforeRegister", {kInitModule}, kStopModule, records::machineNotSet.text},
    {"StopBeforeConnect", {kInitModule, kRegisterModule}, kStopModule, records::weltNotSet.text},
    {"SecondStop",
     {kInitModule, kRegisterModule, kConnectModule, kStopModule},
     kStopModule,
     records::machineAlreadyStopped.text},
    {"StopAfterDisconnect",
     {kInitModule, kRegisterModule, kConnectModule, kDisconnectModule},
     kStopModule,
     records::weltNotSet.text},
    {"DisconnectBeforeConnect", {kInitModule, kRegisterModule}, kDisconnectModule, records::weltNotSet.text},
    {"SecondDisconnect",
     {kInitModule, kRegisterModule, kConnectModule, kStopModule, kDisconnectModule},
     kDisconnectModule,
     records::weltNotSet.text},
};

// The steps of the host's order that come after the given one.
std::vector<Step> stepsAfter(const Step& last) {
    const std::vector<Step> order{kInitModule, kRegisterModule, kConnectModule, kStopModule,
                                  kDisconnectModule};
    auto next = order.begin();
    while (next != order.end() && std::string(next->name) != last.name) {
        ++next;
    }
    return next == order.end() ? std::vector<Step>{} : std::vector<Step>(next + 1, order.end());
}

class StepOutOfOrderTest : public ModuleHostTest, public ::testing::WithParamInterface<OutOfOrder> {};

TEST_P(StepOutOfOrderTest, IsRefusedReachesNothingAndLeavesTheRestOfTheOrderWorking) {
    const OutOfOrder& road = GetParam();
    for (const Step& step : road.before) {
        (module().*step.operation)();
    }
    settle();
    mJournal->take();

    (module().*road.step.operation)();
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre(std::string("trace ") + road.step.name, std::string("fatal ") + road.refusal));

    for (const Step& step : stepsAfter(road.before.back())) {
        (module().*step.operation)();
        settle();
        const std::vector<std::string> texts = mJournal->take();
        EXPECT_THAT(only(texts, "< host"), ElementsAre(confirmed(step))) << step.name;
        EXPECT_THAT(only(texts, "fatal"), IsEmpty()) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, StepOutOfOrderTest, ::testing::ValuesIn(outOfOrder),
                         [](const ::testing::TestParamInfo<OutOfOrder>& road) { return road.param.name; });

// A step in order whose platform service answers with nothing, after the steps before it.
struct Undone {
    const char* name;
    std::vector<Step> before;
    Step step;
    void (*fail)();
    const char* record;
};

void PrintTo(const Undone& road, std::ostream* out) {
    *out << road.name;
}

const std::vector<Step> initialised{kInitModule};
const std::vector<Step> registered{kInitModule, kRegisterModule};

const Undone undone[] = {
    {"RegisterWithoutConnector", initialised, kRegisterModule, [] { failNext(Lookup::GetConnector); },
     records::noConnector.text},
    {"ConnectWithoutErrorService", registered, kConnectModule, [] { welt::failNext(welt::Opening::Connect); },
     records::noConnection.text},
    {"ConnectWithoutFirstSet", registered, kConnectModule,
     [] { welt::failNext(welt::Opening::OpenErrorSet); }, records::noErrorSet.text},
    {"ConnectWithoutSecondSet", registered, kConnectModule,
     [] { welt::failNext(welt::Opening::OpenSecondaryErrorSet); }, records::noSecondaryErrorSet.text},
    {"ConnectWithoutConnector", registered, kConnectModule, [] { failNext(Lookup::GetConnector); },
     records::noConnector.text},
    {"ConnectWithoutControllerState", registered, kConnectModule,
     [] { failNext(Lookup::GetControllerState); }, records::noControllerState.text},
};

class UndoneStepTest : public ModuleHostTest, public ::testing::WithParamInterface<Undone> {};

// The step subscribes and hands out nothing and is not confirmed; run again, it is done and
// confirmed, and the rest of the order works.
TEST_P(UndoneStepTest, IsReportedNotConfirmedAndRunsAgainLater) {
    const Undone& road = GetParam();
    for (const Step& step : road.before) {
        (module().*step.operation)();
    }
    settle();
    mJournal->take();

    road.fail();
    (module().*road.step.operation)();
    settle();
    const std::vector<std::string> texts = mJournal->take();
    EXPECT_THAT(only(texts, "fatal"), ElementsAre(std::string("fatal ") + road.record));
    EXPECT_THAT(only(texts, "< host"), IsEmpty());
    EXPECT_THAT(only(texts, "< connector"), IsEmpty());
    EXPECT_THAT(only(texts, "< controller"), IsEmpty());
    EXPECT_THAT(only(texts, "< primary"), IsEmpty());
    EXPECT_THAT(only(texts, "< secondary"), IsEmpty());

    std::vector<Step> rest{road.step};
    for (const Step& step : stepsAfter(road.step)) {
        rest.push_back(step);
    }
    for (const Step& step : rest) {
        (module().*step.operation)();
        settle();
        const std::vector<std::string> later = mJournal->take();
        EXPECT_THAT(only(later, "< host"), ElementsAre(confirmed(step))) << step.name;
        EXPECT_THAT(only(later, "fatal"), IsEmpty()) << step.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, UndoneStepTest, ::testing::ValuesIn(undone),
                         [](const ::testing::TestParamInfo<Undone>& road) { return road.param.name; });

// A second register during an error keeps the running chart and the connector's one server.
TEST_F(ModuleHostTest, SecondRegisterModuleDuringAnErrorKeepsTheErrorStanding) {
    module().initModule();
    module().registerModule();
    module().connectModule();
    settle();
    const std::shared_ptr<IErrorHandler> server = heldErrorHandler();
    server->setClient(clientFor(mJournal));
    welt::setErrors(welt::SetId::Primary, {countedError()});
    settle();
    server->preparedForOff();
    settle();
    mJournal->take();

    module().registerModule();
    settle();
    EXPECT_THAT(mJournal->take(),
                ElementsAre(traced(records::registerModule), fatal(records::machineAlreadySet)));
    EXPECT_EQ(heldErrorHandler(), server);

    welt::setErrors(welt::SetId::Primary, {});
    settle();
    EXPECT_THAT(mJournal->take(), ElementsAreArray(leavingTheError()));
}

} // namespace
