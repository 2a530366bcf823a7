// Bad input from every side of the module, each answered without a crash, without an assertion
// and without losing what should go through; where the design has a diagnostic for it, the
// diagnostic is written. Each test loads a module of its own and drives it the way the simulator
// does, one scenario line at a time, and reads the output lines that each line caused.
//
// The simulator keeps a library mapped after its unload under the leak checker, so that the
// handler it leaves alive can still be named; loading the same file again would then find the
// previous test's module. Each test therefore loads its own copy of the library.
#include "Interpreter.h"
#include "Recorder.h"
#include "SimulatedHost.h"
#include "StandInObservers.h"

#include <CallText.h>
#include <ModuleEntry.h>
#include <RecordingClient.h>

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tarn::sim;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Lines = std::vector<std::string>;

const std::string kMin = std::to_string(std::numeric_limits<std::int32_t>::min());
const std::string kMax = std::to_string(std::numeric_limits<std::int32_t>::max());

// What a second client beside the simulator's own hears, as output lines, to tell which one a
// notification reaches.
class Heard {
public:
    void add(const tarn::calls::Outbound& call) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(tarn::calls::lineOf(call));
    }

    Lines lines() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    mutable std::mutex mMutex;
    Lines mLines;
};

// A copy of the module library beside the original, removed again when it is no longer loaded.
class LibraryCopy {
public:
    LibraryCopy() {
        static int copies = 0;
        const std::filesystem::path original = tarn::hostkit::ModuleLibrary::besideProgram();
        mPath = original.parent_path() /
                ("robustness-" + std::to_string(++copies) + "-" + original.filename().string());
        std::filesystem::copy_file(original, mPath, std::filesystem::copy_options::overwrite_existing);
    }
    ~LibraryCopy() {
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    std::string path() const { return mPath.string(); }

private:
    std::filesystem::path mPath;
};

class Robustness : public ::testing::Test {
protected:
    Robustness() {
        std::string error;
        mSession =
            SimulatedHost::open(mLibrary.path(), tarn::dvcprx::dalt_mirel::kModuleName, mRecorder, error);
        if (!mSession) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }

    // One scenario line; the output lines it caused, once everything it caused has happened.
    Lines run(const std::string& line) {
        std::ostringstream diagnostics;
        Interpreter interpreter(*mSession, mRecorder, "robustness", diagnostics);
        EXPECT_TRUE(interpreter.handleLine(++mLineNumber, line)) << diagnostics.str();
        return mRecorder.blocks().back().actual;
    }

    void runAll(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines) {
            run(line);
        }
    }

    void startConnected() { runAll({"init", "register", "connect", "client"}); }

    // A line with the first error of a run, confirmed by the client: ErrorPresent is active.
    void enterErrorPresent() { runAll({"errors primary 2", "prepared"}); }

    // What a call made here directly on the server caused, in a block of its own.
    template <class Call> Lines onServer(const std::string& description, Call&& call) {
        mRecorder.beginCommand(++mLineNumber, description);
        call(*tarn::dvcprx::dalt_mirel::heldErrorHandler());
        tarn::iface::ao::waitUntilIdle();
        return mRecorder.blocks().back().actual;
    }

    LibraryCopy mLibrary;
    Recorder mRecorder{nullptr};
    StandInObservers mObservers{mRecorder, false, [] {
                                    std::fprintf(stderr, "assertion report: the run cannot go on\n");
                                    std::abort();
                                }};
    std::unique_ptr<SimulatedHost> mSession;
    int mLineNumber = 0;
};

// Lines of a kind: trace lines, fatal records, calls on a target.
Lines linesStartingWith(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// System states without a name pass through unchanged at every trace level; only where level 2
// is on are they traced, as their decimal number.

class UnnamedStates : public Robustness, public ::testing::WithParamInterface<const char*> {
protected:
    bool levelTwo() const { return std::string(GetParam()).find('2') != std::string::npos; }
};

TEST_P(UnnamedStates, PassWhileNoErrorIsPresentTracedAsNumbers) {
    runAll({std::string("trace ") + GetParam()});
    startConnected();
    for (const std::string& state : {std::string("-1"), std::string("13"), kMin, kMax}) {
        SCOPED_TRACE(state);
        const Lines requested = run("request " + state);
        EXPECT_THAT(requested, Contains("< controller requestSystemState " + state));
        const Lines notified = run("controller state " + state);
        EXPECT_THAT(notified, Contains("< client notifySystemState " + state));
        if (levelTwo()) {
            EXPECT_THAT(requested, Contains("~ L2 EvRequestSystemState [state=" + state + "]"));
            EXPECT_THAT(requested, Contains("~ L2 ErrorHandler::requestSystemState [state=" + state + "]"));
            EXPECT_THAT(notified, Contains("~ L2 EvNotifySystemState [state=" + state + "]"));
        } else {
            EXPECT_THAT(requested, Not(Contains(HasSubstr("[state="))));
            EXPECT_THAT(notified, Not(Contains(HasSubstr("[state="))));
        }
    }
}

TEST_P(UnnamedStates, HeldDuringAnErrorAndPassedOnWhenItEnds) {
    runAll({std::string("trace ") + GetParam()});
    startConnected();
    enterErrorPresent();
    EXPECT_THAT(linesStartingWith(run("request " + kMin), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run("controller state 13"), "< "), IsEmpty());

    const Lines ended = run("errors primary");
    EXPECT_THAT(linesStartingWith(ended, "< "),
                ElementsAre("< client setErrorPresent false", "< controller requestEngineReboot",
                            "< controller requestSystemState " + kMin, "< client notifySystemState 13"));
    if (levelTwo()) {
        EXPECT_THAT(ended, Contains("~ L2 ErrorHandler::requestSystemState [state=" + kMin + "]"));
    }
}

std::string levelsName(const ::testing::TestParamInfo<const char*>& levels) {
    std::string name = std::string("levels_") + levels.param;
    for (char& c : name) {
        c = c == ',' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTraceLevel, UnnamedStates, ::testing::Values("none", "1", "2", "3", "1,2,3"),
                         levelsName);

// ---------------------------------------------------------------------------------------------
// Codes at both ends of the 32-bit range reach the error service as their exact decimal text.

TEST_F(Robustness, ControllerErrorCodesAtBothExtremes) {
    startConnected();
    for (const std::string& code : {kMin, kMax}) {
        SCOPED_TRACE(code);
        EXPECT_THAT(run("raise " + code), Contains("< primary addError type=2 mri=/controller code=" + code));
        EXPECT_THAT(run("controller raise " + code),
                    Contains("< primary addError type=2 mri=/controller code=" + code));
        EXPECT_THAT(run("clear " + code), Contains("< primary removeErrors type=2 code=" + code));
    }
    EXPECT_THAT(run("controller device " + kMin + " " + kMax),
                Contains("< client notifyDeviceState " + kMin + " " + kMax));
}

// ---------------------------------------------------------------------------------------------
// Error lists of 100,000 entries: counted once, whatever their size, on either set.

std::string hugeList(const std::string& set, const std::string& entry, const std::string& last = "") {
    std::string line = "errors " + set;
    for (int i = 0; i < 100000 - (last.empty() ? 0 : 1); ++i) {
        line += " " + entry;
    }
    return last.empty() ? line : line + " " + last;
}

TEST_F(Robustness, HugeErrorListsCountAsOneErrorAcrossBothSets) {
    startConnected();
    // The only counted error is the last of 100,000 entries.
    EXPECT_THAT(linesStartingWith(run(hugeList("primary", "3", "2:1")), "< "),
                ElementsAre("< controller requestSystemState SystemStateService", "< client prepareForOff"));
    EXPECT_THAT(linesStartingWith(run("report primary"), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run("prepared"), "< "),
                ElementsAre("< client setErrorPresent true", "< client notifySystemState SystemStateSleep"));
    EXPECT_THAT(linesStartingWith(run(hugeList("secondary", "2:7")), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run(hugeList("primary", "0")), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run("errors secondary"), "< "),
                ElementsAre("< client setErrorPresent false", "< controller requestEngineReboot",
                            "< controller requestSystemState SystemStateSleep",
                            "< client notifySystemState SystemStateSleep"));
}

// ---------------------------------------------------------------------------------------------
// Clients that misbehave.

TEST_F(Robustness, WithoutAClientNotificationsAreReportedAndTheModulePreparesForOffItself) {
    runAll({"init", "register", "connect"});
    // prepareForOff reaches nobody, so nobody can answer it: the module goes on to the error at
    // once, and the error's two notifications are reported as well.
    EXPECT_THAT(run("errors primary 2"),
                ElementsAre("= primary errorsChanged 2", "< controller requestSystemState SystemStateService",
                            "! fatal mClient not set", "! fatal mClient not set", "! fatal mClient not set"));
    EXPECT_THAT(run("prepared"), IsEmpty());
    EXPECT_THAT(run("controller device 1 2"), ElementsAre("! fatal mClient not set"));
    EXPECT_THAT(run("client none"), IsEmpty());
    EXPECT_THAT(run("errors primary"),
                ElementsAre("= primary errorsChanged", "! fatal mClient not set",
                            "< controller requestEngineReboot",
                            "< controller requestSystemState SystemStateSleep", "! fatal mClient not set"));
}

// A printer that powers up with an error standing, whose client connects after the module.
TEST_F(Robustness, ClientRegisteredDuringAnErrorHearsItsEndAndTheHeldRequestPasses) {
    runAll({"init", "register", "connect", "errors primary 2:4711:/engine/fuser", "client"});
    EXPECT_THAT(linesStartingWith(run("request SystemStateStandby"), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run("errors primary"), "< "),
                ElementsAre("< client setErrorPresent false", "< controller requestEngineReboot",
                            "< controller requestSystemState SystemStateStandby",
                            "< client notifySystemState SystemStateSleep"));
    EXPECT_THAT(linesStartingWith(run("softswitch"), "< "), ElementsAre("< client softswitchUnconsumed"));
}

TEST_F(Robustness, ASecondClientIsReportedAndReplacesTheFirst) {
    startConnected();
    const auto heard = std::make_shared<Heard>();
    const auto second = std::make_shared<tarn::calls::RecordingClient>(
        [heard](const tarn::calls::Outbound& call) { heard->add(call); });
    EXPECT_THAT(onServer("setClient(second)", [&second](auto& server) { server.setClient(second); }),
                ElementsAre("! fatal mClient already set"));
    EXPECT_THAT(run("softswitch"), IsEmpty());
    EXPECT_THAT(run("controller device 3 4"), IsEmpty());
    EXPECT_THAT(heard->lines(),
                ElementsAre("< client softswitchUnconsumed", "< client notifyDeviceState 3 4"));
}

// ---------------------------------------------------------------------------------------------
// Calls that come after the module stopped or disconnected.

TEST_F(Robustness, AfterStopTheMachineAnswersNothingButTheErrorServiceIsStillWritten) {
    startConnected();
    runAll({"stop"});
    for (const char* line : {"request SystemStateReboot", "controller state SystemStateReboot", "prepared",
                             "softswitch", "errors primary 2", "errors primary", "controller device 1 2"}) {
        SCOPED_TRACE(line);
        const Lines lines = run(line);
        EXPECT_THAT(linesStartingWith(lines, "< controller"), IsEmpty());
        EXPECT_THAT(linesStartingWith(lines, "< client"), std::string(line).rfind("controller device", 0) == 0
                                                              ? Lines{"< client notifyDeviceState 1 2"}
                                                              : Lines{});
    }
    EXPECT_THAT(run("raise 5"), Contains("< primary addError type=2 mri=/controller code=5"));
    EXPECT_THAT(run("stop"), ElementsAre("! fatal mStateMachine already stopped"));
}

TEST_F(Robustness, AfterDisconnectErrorServiceWritesAreReportedAndNothingIsCalled) {
    startConnected();
    enterErrorPresent();
    runAll({"disconnect"});
    EXPECT_THAT(run("raise 1"), ElementsAre("! fatal mErrorSet not set"));
    EXPECT_THAT(run("clear 1"), ElementsAre("! fatal mErrorSet not set"));
    EXPECT_THAT(run("controller raise 1"), ElementsAre("! fatal mErrorSet not set"));
    EXPECT_THAT(run("softswitch"),
                ElementsAre("! fatal mErrorSet not set", "! fatal mSecondaryErrorSet not set"));
    EXPECT_THAT(run("controller device 1 2"), ElementsAre("! fatal mClient not set"));
    // The error sets still hold the old subscribers, and the machine still counts.
    EXPECT_THAT(
        linesStartingWith(run("errors primary"), "< controller"),
        ElementsAre("< controller requestEngineReboot", "< controller requestSystemState SystemStateSleep"));
    EXPECT_THAT(run("disconnect"), ElementsAre("! fatal mWelt not set"));
}

// ---------------------------------------------------------------------------------------------
// A platform whose services are not up yet, answering with nothing.

// Every service fails at once: each failure is reported when the module reaches it, the steps
// it meets are left undone, and the host that goes on trying ends with a working module.
TEST_F(Robustness, ServicesThatAreNotUpAreReportedOneByOneUntilTheModuleComesUp) {
    runAll({"fail welt", "fail primary", "fail secondary", "fail connector", "fail controller", "init"});
    EXPECT_THAT(run("register"), ElementsAre("! fatal IConnector::getConnector returned null"));
    EXPECT_THAT(linesStartingWith(run("register"), "< host"), ElementsAre("< host confirmRegisterModule"));
    for (const char* record :
         {"! fatal IWelt::Connect returned null", "! fatal openErrorSet returned null",
          "! fatal openSecondaryErrorSet returned null", "! fatal getControllerState returned null"}) {
        SCOPED_TRACE(record);
        const Lines lines = run("connect");
        EXPECT_THAT(linesStartingWith(lines, "!"), ElementsAre(record));
        EXPECT_THAT(linesStartingWith(lines, "< host"), IsEmpty());
    }
    EXPECT_THAT(linesStartingWith(run("connect"), "< host"), ElementsAre("< host confirmConnectModule"));
    runAll({"client"});
    EXPECT_THAT(linesStartingWith(run("errors primary 2"), "< "),
                ElementsAre("< controller requestSystemState SystemStateService", "< client prepareForOff"));
}

// ---------------------------------------------------------------------------------------------
// Lifecycle steps out of order or repeated.

TEST_F(Robustness, StepsBeforeInitAreReportedNeitherRunNorConfirmed) {
    for (const char* step : {"register", "connect", "stop", "disconnect"}) {
        SCOPED_TRACE(step);
        EXPECT_THAT(run(step), ElementsAre("! fatal mErrorHandler not set"));
    }
    runAll({"init", "register"});
    EXPECT_THAT(tarn::dvcprx::dalt_mirel::heldErrorHandler(), ::testing::NotNull());
}

TEST_F(Robustness, ConnectBeforeRegisterIsRefusedAndOpensNothing) {
    runAll({"init"});
    EXPECT_THAT(run("connect"), ElementsAre("! fatal mStateMachine not set"));
    // In order, the steps work as usual.
    EXPECT_THAT(linesStartingWith(run("register"), "< "),
                ElementsAre("< connector setErrorHandler", "< host confirmRegisterModule"));
    EXPECT_THAT(run("connect"), Contains("< host confirmConnectModule"));
    runAll({"client"});
    EXPECT_THAT(linesStartingWith(run("request SystemStateStandby"), "< "),
                ElementsAre("< controller requestSystemState SystemStateStandby"));
    runAll({"stop", "disconnect"});
}

TEST_F(Robustness, RepeatedStepsAreRefusedAndTheModuleGoesOnAsIfEachRanOnce) {
    runAll({"init"});
    EXPECT_THAT(run("init"), ElementsAre("! fatal mErrorHandler already set"));
    runAll({"register"});
    EXPECT_THAT(run("register"), ElementsAre("! fatal mStateMachine already set"));
    runAll({"connect"});
    EXPECT_THAT(run("connect"), ElementsAre("! fatal mWelt already set"));
    runAll({"client"});
    EXPECT_THAT(linesStartingWith(run("errors primary 2"), "< "),
                ElementsAre("< controller requestSystemState SystemStateService", "< client prepareForOff"));
    EXPECT_THAT(linesStartingWith(run("prepared"), "< "),
                ElementsAre("< client setErrorPresent true", "< client notifySystemState SystemStateSleep"));
    EXPECT_THAT(linesStartingWith(run("stop"), "< "),
                ElementsAre("< host confirmStopModule", "< client setErrorPresent false",
                            "< controller requestEngineReboot",
                            "< controller requestSystemState SystemStateSleep",
                            "< client notifySystemState SystemStateSleep"));
    EXPECT_THAT(run("stop"), ElementsAre("! fatal mStateMachine already stopped"));
    runAll({"disconnect"});
    EXPECT_THAT(run("disconnect"), ElementsAre("! fatal mWelt not set"));
}

TEST_F(Robustness, RegisterAgainDuringAnErrorIsRefusedAndTheErrorStands) {
    startConnected();
    enterErrorPresent();
    EXPECT_THAT(run("register"), ElementsAre("! fatal mStateMachine already set"));
    // The running chart still holds the error: the press clears the sets, and the error goes.
    EXPECT_THAT(linesStartingWith(run("softswitch"), "< "),
                ElementsAre("< primary removeErrors type=2 code=-", "< primary removeErrors type=3 code=-",
                            "< secondary removeErrors type=2 code=-",
                            "< secondary removeErrors type=3 code=-", "< client setErrorPresent false",
                            "< controller requestEngineReboot",
                            "< controller requestSystemState SystemStateSleep",
                            "< client notifySystemState SystemStateSleep"));
}

} // namespace
