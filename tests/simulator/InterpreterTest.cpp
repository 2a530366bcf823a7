// The scenario interpreter on malformed and valid scenarios, with a simulation that only
// records what it is asked to do.
#include <Interpreter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace tarn::sim {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class RecordingSimulation : public ISimulation {
public:
    std::string unavailable(const Command& command) const override {
        return mUnavailable.count(command.kind) != 0 ? "its target does not exist yet" : "";
    }
    void execute(const Command& command) override { executed.push_back(command); }

    std::set<CommandKind> mUnavailable;
    std::vector<Command> executed;
};

class InterpreterTest : public ::testing::Test {
protected:
    int run(const std::string& scenario) { return interpreter.run(scenario); }

    RecordingSimulation simulation;
    Recorder recorder{nullptr};
    std::ostringstream diagnostics;
    Interpreter interpreter{simulation, recorder, "bad.txt", diagnostics};
};

struct MalformedCase {
    const char* line;
    const char* reason; // part of the message
};

class MalformedLineTest : public InterpreterTest, public ::testing::WithParamInterface<MalformedCase> {};

// Every malformed line stops the run at its own line, after the commands before it and
// before the ones after it.
TEST_P(MalformedLineTest, StopsWithStatus2AndNamesTheLine) {
    const std::string scenario = std::string("# a comment\ninit\n") + GetParam().line + "\nregister\n";

    EXPECT_EQ(run(scenario), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:3: "));
    EXPECT_THAT(diagnostics.str(), HasSubstr(GetParam().reason));
    ASSERT_EQ(simulation.executed.size(), 1u);
    EXPECT_EQ(simulation.executed[0].kind, CommandKind::Init);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, MalformedLineTest,
    ::testing::Values(
        MalformedCase{"frobnicate", "unknown command 'frobnicate'"}, MalformedCase{"init now", "usage: init"},
        MalformedCase{"request", "usage: request STATE"},
        MalformedCase{"request SystemStateNowhere 5", "usage: request STATE"},
        MalformedCase{"request SystemStateNowhere", "'SystemStateNowhere' is neither"},
        MalformedCase{"raise 2147483648", "'2147483648' is not a 32-bit decimal number"},
        MalformedCase{"clear -2147483649", "'-2147483649' is not a 32-bit"},
        MalformedCase{"raise 99999999999999999999999", "is not a 32-bit"},
        MalformedCase{"raise 12abc", "'12abc' is not"}, MalformedCase{"raise -", "'-' is not"},
        MalformedCase{"client someone", "not 'someone'"},
        MalformedCase{"client none now", "usage: client none"},
        MalformedCase{"controller", "controller needs"}, MalformedCase{"controller jump 1", "not 'jump'"},
        MalformedCase{"controller device 1", "usage: controller device A B"},
        MalformedCase{"controller device 1 2 3", "usage: controller device A B"},
        MalformedCase{"controller device 1 x", "'x' is not"},
        MalformedCase{"controller state", "usage: controller state STATE"},
        MalformedCase{"errors", "usage: errors SET"},
        MalformedCase{"errors tertiary 2", "'tertiary' is not an error set"},
        MalformedCase{"errors primary 2 x:1", "'x:1' is not an error"},
        MalformedCase{"errors primary :5", "':5' is not an error"},
        MalformedCase{"report", "usage: report SET"},
        MalformedCase{"report primary secondary", "usage: report SET"},
        MalformedCase{"service primary", "usage: service SET VALUE"},
        MalformedCase{"service primary 4294967296", "is not a 32-bit"},
        MalformedCase{"trace 4", "'4' is not a list of trace levels"},
        MalformedCase{"trace 1,,2", "is not a list of trace levels"},
        MalformedCase{"trace", "usage: trace LEVELS"}, MalformedCase{">init", "unknown command '>init'"}));

TEST_F(InterpreterTest, BinaryGarbageIsReportedReadably) {
    const char bytes[] = "init\n\x01\xff\x00\x7f soft\x1bswitch\n";
    const std::string garbage(bytes, sizeof bytes - 1);

    EXPECT_EQ(run(garbage), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:2: unknown command '\\x01\\xff\\x00\\x7f'"));
}

TEST_F(InterpreterTest, NothingMayFollowUnload) {
    EXPECT_EQ(run("init\nunload\n\ninit\n"), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:4: nothing may follow 'unload'"));
    EXPECT_EQ(simulation.executed.size(), 2u);
}

TEST_F(InterpreterTest, CommandWithoutItsTargetIsAnErrorAndIsNotEchoed) {
    simulation.mUnavailable = {CommandKind::Softswitch};

    EXPECT_EQ(run("init\n  softswitch\n"), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:2: cannot softswitch: its target does not exist yet"));
    const auto blocks = recorder.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].command, "init");
}

// Line-at-a-time use, as at a terminal: an error does not end the session.
TEST_F(InterpreterTest, HandleLineGoesOnAfterAnError) {
    EXPECT_FALSE(interpreter.handleLine(1, "bogus"));
    EXPECT_TRUE(interpreter.handleLine(2, "init"));

    EXPECT_EQ(simulation.executed.size(), 1u);
}

// A transcript is a scenario: "> " before commands, expected lines after them, '\r' at the
// ends, and spacing normalised in the echo.
TEST_F(InterpreterTest, TranscriptLinesAreCommandsAndExpectations) {
    EXPECT_EQ(run("> init\r\n< host confirmInitModule  \r\n>   raise\t -7 \r\n~ L2 text\r\n"), 0);

    const auto blocks = recorder.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].command, "init");
    ASSERT_EQ(blocks[1].expected.size(), 1u);
    EXPECT_EQ(blocks[1].expected[0].line, 2);
    EXPECT_EQ(blocks[1].expected[0].text, "< host confirmInitModule");
    EXPECT_EQ(blocks[2].command, "raise -7");
    EXPECT_EQ(blocks[2].expected[0].text, "~ L2 text");
}

struct ValidCase {
    const char* line;
    CommandKind kind;
    std::int32_t first;
    std::int32_t second;
};

class ValidLineTest : public InterpreterTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(ValidLineTest, ReachesTheSimulationWithItsValues) {
    EXPECT_EQ(run(GetParam().line), 0);

    ASSERT_EQ(simulation.executed.size(), 1u);
    EXPECT_EQ(simulation.executed[0].kind, GetParam().kind);
    EXPECT_EQ(simulation.executed[0].first, GetParam().first);
    EXPECT_EQ(simulation.executed[0].second, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, ValidLineTest,
    ::testing::Values(ValidCase{"client", CommandKind::Client, 0, 0},
                      ValidCase{"client none", CommandKind::ClientNone, 0, 0},
                      ValidCase{"request SystemStateDialogTurnEngineOn", CommandKind::Request, 0, 0},
                      ValidCase{"request SystemStateService", CommandKind::Request, 12, 0},
                      ValidCase{"request -1", CommandKind::Request, -1, 0},
                      ValidCase{"raise -2147483648", CommandKind::Raise, INT32_MIN, 0},
                      ValidCase{"clear 2147483647", CommandKind::Clear, INT32_MAX, 0},
                      ValidCase{"controller raise 007", CommandKind::ControllerRaise, 7, 0},
                      ValidCase{"controller device -3 4", CommandKind::ControllerDevice, -3, 4},
                      ValidCase{"controller state SystemStateReboot", CommandKind::ControllerState, 9, 0},
                      ValidCase{"service secondary 5", CommandKind::Service, 5, 0}));

TEST_F(InterpreterTest, ErrorsKeepTypeCodeAndMriAndTheRestOfTheWord) {
    EXPECT_EQ(run("errors secondary 3 2:17 2:-5:/controller 2::/a:b\n"), 0);

    ASSERT_EQ(simulation.executed.size(), 1u);
    const Command& command = simulation.executed[0];
    EXPECT_EQ(command.set, ErrorSet::Secondary);
    ASSERT_EQ(command.errors.size(), 4u);
    EXPECT_EQ(command.errors[0].getType(), 3);
    EXPECT_EQ(command.errors[0].getCode(), "");
    EXPECT_EQ(command.errors[1].getCode(), "17");
    EXPECT_EQ(command.errors[2].getCode(), "-5");
    EXPECT_EQ(command.errors[2].getMri(), "/controller");
    EXPECT_EQ(command.errors[3].getCode(), "");
    EXPECT_EQ(command.errors[3].getMri(), "/a:b");
}

} // namespace
} // namespace tarn::sim
