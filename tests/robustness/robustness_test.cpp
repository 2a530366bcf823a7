// Bad input from every side of the module, each answered without a crash, without an assertion
// and without losing what should go through; where the design has a diagnostic for it, the
// diagnostic is written. Each test loads a module of its own and drives it the way the simulator
// does, one scenario line at a time, and reads the output lines that each line caused. The cases
// that are a plain sequence of commands and their output are golden transcripts
// (tests/transcripts: steps out of order and repeated, after stop, without a client, codes at both
// ends of the range, calls after a disconnect during an error); here stay those that need code
// (every trace level, lists of 100,000 entries, a second client of the test's own).
//
// The simulator keeps a library mapped after its unload under the leak checker, so that the
// handler it leaves alive can still be named; loading the same file again would then find the
// previous test's module. Each test therefore loads its own copy of the library.
#include "Interpreter.h"
#include "Recorder.h"
#include "SimulatedHost.h"
#include "StandInObservers.h"

#include <CallText.h>
#include <IErrorHandler.h>
#include <ModuleEntry.h>
#include <RecordingClient.h>
#include <error_present_calls.h>
#include <records.h>
#include <tarnlang_trace_reading.h>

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
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

using Lines = std::vector<std::string>;
namespace records = tarn::dvcprx::dalt_mirel::records;
using tarn::dvcprx::dalt_mirel::errorEntry;
using tarn::dvcprx::dalt_mirel::errorExit;
using tarn::dvcprx::dalt_mirel::linesOf;
using tarn::dvcprx::dalt_mirel::SystemStateSleep;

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

// A fatal record of the module's records as the simulator prints it.
std::string fatal(const records::FatalRecord& record) {
    return std::string("! fatal ") + record.text;
}

// A level-2 line of the module's records as the simulator prints it.
std::string traced(const tarn::lang::TraceLine<1>& line, const std::string& value) {
    return "~ L2 " + tarn::lang::textOf(line, value);
}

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
            EXPECT_THAT(requested, Contains(traced(records::stateRequested, state)));
            EXPECT_THAT(requested, Contains(traced(records::systemStateRequest, state)));
            EXPECT_THAT(notified, Contains(traced(records::stateNotified, state)));
        } else {
            EXPECT_THAT(requested, Not(Contains(traced(records::stateRequested, state))));
            EXPECT_THAT(requested, Not(Contains(traced(records::systemStateRequest, state))));
            EXPECT_THAT(notified, Not(Contains(traced(records::stateNotified, state))));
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
                ElementsAreArray(linesOf(errorExit(std::numeric_limits<std::int32_t>::min(), 13))));
    if (levelTwo()) {
        EXPECT_THAT(ended, Contains(traced(records::systemStateRequest, kMin)));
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
    EXPECT_THAT(linesStartingWith(run("prepared"), "< "), ElementsAreArray(linesOf(errorEntry())));
    EXPECT_THAT(linesStartingWith(run(hugeList("secondary", "2:7")), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run(hugeList("primary", "0")), "< "), IsEmpty());
    EXPECT_THAT(linesStartingWith(run("errors secondary"), "< "),
                ElementsAreArray(linesOf(errorExit(SystemStateSleep, SystemStateSleep))));
}

// ---------------------------------------------------------------------------------------------
// Clients that misbehave.

TEST_F(Robustness, ASecondClientIsReportedAndReplacesTheFirst) {
    startConnected();
    const auto heard = std::make_shared<Heard>();
    const auto second = std::make_shared<tarn::calls::RecordingClient>(
        [heard](const tarn::calls::Outbound& call) { heard->add(call); });
    EXPECT_THAT(onServer("setClient(second)", [&second](auto& server) { server.setClient(second); }),
                ElementsAre(fatal(records::clientAlreadySet)));
    EXPECT_THAT(run("softswitch"), IsEmpty());
    EXPECT_THAT(run("controller device 3 4"), IsEmpty());
    EXPECT_THAT(heard->lines(),
                ElementsAre("< client softswitchUnconsumed", "< client notifyDeviceState 3 4"));
}

// ---------------------------------------------------------------------------------------------
// A platform whose services are not up yet, answering with nothing.

// Every service fails at once: each failure is reported when the module reaches it, the steps
// it meets are left undone, and the host that goes on trying ends with a working module.
TEST_F(Robustness, ServicesThatAreNotUpAreReportedOneByOneUntilTheModuleComesUp) {
    runAll({"fail welt", "fail primary", "fail secondary", "fail connector", "fail controller", "init"});
    EXPECT_THAT(run("register"), ElementsAre(fatal(records::noConnector)));
    EXPECT_THAT(linesStartingWith(run("register"), "< host"), ElementsAre("< host confirmRegisterModule"));
    for (const records::FatalRecord* record : {&records::noConnection, &records::noErrorSet,
                                               &records::noSecondaryErrorSet, &records::noControllerState}) {
        SCOPED_TRACE(record->text);
        const Lines lines = run("connect");
        EXPECT_THAT(linesStartingWith(lines, "!"), ElementsAre(fatal(*record)));
        EXPECT_THAT(linesStartingWith(lines, "< host"), IsEmpty());
    }
    EXPECT_THAT(linesStartingWith(run("connect"), "< host"), ElementsAre("< host confirmConnectModule"));
    runAll({"client"});
    EXPECT_THAT(linesStartingWith(run("errors primary 2"), "< "),
                ElementsAre("< controller requestSystemState SystemStateService", "< client prepareForOff"));
}

} // namespace
