// The scenario interpreter on malformed and valid scenarios, with a simulation that only
// records what it is asked to do.
#include <CommandTable.h>
#include <Interpreter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarn::sim {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs short scenarios through a real Interpreter and checks its status, its diagnostics, the
// commands it hands on and the blocks it records. This simulation is the receiving end: a reason
// from unavailable ends the run before the command is recorded, while an accepted command reaches
// execute and is kept as a copy. The fixture joins it to a Recorder and a diagnostics stream, and
// the parameterised suites feed it tables of malformed lines, valid lines and hard-to-show words.
// Block 0 of the recorder stands before the first command, so the first command of a scenario is
// block 1.
class RecordingSimulation : public ISimulation {
public:
    std::string unavailable(const Command& command) const override {
        // The lookup uses the row's syntax alone, so an entry refuses its command whatever the
        // arguments; with the set left empty nothing is refused.
        return mUnavailable.count(command.row->syntax) != 0 ? "its target does not exist yet" : "";
    }
    void execute(const Command& command) override { executed.push_back(command); }

    // The views do not own their text, so whatever is put in here must outlive the simulation, as
    // a string literal does.
    std::set<std::string_view> mUnavailable; // rows by their syntax
    // In the order of execution. A copied command still points to its table row, which the tests
    // follow after the run has ended.
    std::vector<Command> executed;
};

// GoogleTest builds a new fixture for each test, so recorded commands, blocks and diagnostics
// never carry over from one case to the next.
class InterpreterTest : public ::testing::Test {
protected:
    // Gives 0 when the whole scenario went through and 2 when a line stopped it.
    int run(const std::string& scenario) { return interpreter.run(scenario); }

    RecordingSimulation simulation;
    Recorder recorder{nullptr};
    std::ostringstream diagnostics;
    // Must stay the last member: it works on the three objects above, and members are constructed
    // in the order of their declaration and destroyed in reverse.
    Interpreter interpreter{simulation, recorder, "bad.txt", diagnostics};
};

// Since reason is matched as a substring, one line may appear in several cases, each checking
// another part of a long message.
struct MalformedCase {
    const char* line;
    const char* reason; // part of the message
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from InterpreterTest.
class MalformedLineTest : public InterpreterTest, public ::testing::WithParamInterface<MalformedCase> {};

// Every malformed line stops the run at its own line, after the commands before it and
// before the ones after it.
TEST_P(MalformedLineTest, StopsWithStatus2AndNamesTheLine) {
    const std::string scenario = std::string("# a comment\ninit\n") + GetParam().line + "\nregister\n";

    EXPECT_EQ(run(scenario), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:3: "));
    EXPECT_THAT(diagnostics.str(), HasSubstr(GetParam().reason));
    // An assertion that ends the test, because the next line indexes the vector and must not do so
    // when it is empty.
    ASSERT_EQ(simulation.executed.size(), 1u);
    EXPECT_EQ(simulation.executed[0].text, "init");
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, MalformedLineTest,
    ::testing::Values(
        MalformedCase{"frobnicate", "unknown command 'frobnicate'"},
        MalformedCase{"request SystemStateNowhere 5", "usage: request STATE"},
        MalformedCase{"request SystemStateNowhere", "'SystemStateNowhere' is neither"},
        MalformedCase{"request SystemStateNowhere",
                      "(SystemStateDialogTurnEngineOn, SystemStateGoingOutOfSleep, SystemStateUnconfigured, "
                      "SystemStateInitiating, SystemStateWarmingUp, SystemStateStandby, SystemStateLowPower, "
                      "SystemStatePowerSaving, SystemStateSleep, SystemStateReboot, SystemStateShutdown, "
                      "SystemStateUpgrading, SystemStateService) nor a decimal number from -2147483648 to "
                      "2147483647"},
        MalformedCase{"raise 2147483648",
                      "'2147483648' is not a decimal number from -2147483648 to 2147483647"},
        MalformedCase{"clear -2147483649", "'-2147483649' is not a decimal number from -2147483648"},
        MalformedCase{"raise 99999999999999999999999", "is not a decimal number from"},
        MalformedCase{"raise # 5", "usage: raise CODE"}, MalformedCase{"raise 12abc", "'12abc' is not"},
        MalformedCase{"raise -", "'-' is not"}, MalformedCase{"client someone", "not 'someone'"},
        MalformedCase{"controller", "controller needs one of: controller raise CODE | controller device A B"},
        MalformedCase{"controller jump 1", "not 'jump'"},
        MalformedCase{"controller device 1 x", "'x' is not"},
        MalformedCase{"errors tertiary 2", "'tertiary' is not an error set"},
        MalformedCase{"errors primary 2 x:1", "'x:1' is not an error"},
        MalformedCase{"errors primary :5", "':5' is not an error"},
        MalformedCase{"errors primary 4294967298:1", "with TYPE a decimal number from -2147483648"},
        MalformedCase{"service primary 4294967296", "is not a decimal number from"},
        MalformedCase{"trace 4", "'4' is not a list of trace levels"},
        MalformedCase{"trace 1,,2", "is not a list of trace levels"},
        MalformedCase{">init", "unknown command '>init'"}));

TEST_F(InterpreterTest, BinaryGarbageIsReportedReadably) {
    const char bytes[] = "init\n\x01\xff\x00\x7f soft\x1bswitch\n";
    // The length is passed explicitly because the bytes contain a NUL, at which construction from
    // a plain pointer would stop; the 1 taken off is the literal's own terminator.
    const std::string garbage(bytes, sizeof bytes - 1);

    EXPECT_EQ(run(garbage), 2);

    // The word ends at the space after \x7f, so the message quotes four escaped bytes and nothing
    // of "soft\x1bswitch".
    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:2: unknown command '\\x01\\xff\\x00\\x7f'"));
}

TEST_F(InterpreterTest, NothingMayFollowUnload) {
    EXPECT_EQ(run("init\nunload\n\ninit\n"), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:4: nothing may follow 'unload'"));
    EXPECT_EQ(simulation.executed.size(), 2u);
}

TEST_F(InterpreterTest, CommandWithoutItsTargetIsAnErrorAndIsNotEchoed) {
    simulation.mUnavailable = {"softswitch"};

    EXPECT_EQ(run("init\n  softswitch\n"), 2);

    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:2: cannot softswitch: its target does not exist yet"));
    const auto blocks = recorder.blocks();
    // Block 0 and init: the refused command has opened no block of its own.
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
    // The status is 0 although this simulation produces no output at all: expected lines are
    // stored with their command, not compared during the run.
    EXPECT_EQ(run("> init\r\n< host confirmInitModule  \r\n>   raise\t -7 \r\n~ L2 text\r\n"), 0);

    const auto blocks = recorder.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].command, "init");
    ASSERT_EQ(blocks[1].expected.size(), 1u);
    // Expectations keep their line number in the scenario, counted from 1, so that a difference
    // can be reported there.
    EXPECT_EQ(blocks[1].expected[0].line, 2);
    EXPECT_EQ(blocks[1].expected[0].text, "< host confirmInitModule");
    EXPECT_EQ(blocks[2].command, "raise -7");
    EXPECT_EQ(blocks[2].expected[0].text, "~ L2 text");
}

// first and second are 0 where the command has no such number. A state name arrives as its number,
// so 0 is also the value of SystemStateDialogTurnEngineOn.
struct ValidCase {
    const char* line;
    std::string_view row; // its syntax
    std::int32_t first;
    std::int32_t second;
};

class ValidLineTest : public InterpreterTest, public ::testing::WithParamInterface<ValidCase> {};

TEST_P(ValidLineTest, ReachesTheSimulationWithItsValues) {
    // The line has no newline at its end; the last line of a scenario runs without one.
    EXPECT_EQ(run(GetParam().line), 0);

    ASSERT_EQ(simulation.executed.size(), 1u);
    // Tells apart rows that share a first word, such as "client" and "client none", whose numbers
    // are the same.
    EXPECT_EQ(simulation.executed[0].row->syntax, GetParam().row);
    EXPECT_EQ(simulation.executed[0].first, GetParam().first);
    EXPECT_EQ(simulation.executed[0].second, GetParam().second);
}

// State names count from 0 in the order the error message lists them: SystemStateReboot is 9,
// SystemStateService 12. For service the set is not a number, so the value 5 lands in first. In "1
// 2 #3" the comment needs no space after its sign; read as a third argument, it would make the
// line malformed.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ValidLineTest,
    ::testing::Values(ValidCase{"client", "client", 0, 0}, ValidCase{"client none", "client none", 0, 0},
                      ValidCase{"request SystemStateDialogTurnEngineOn", "request STATE", 0, 0},
                      ValidCase{"request SystemStateService", "request STATE", 12, 0},
                      ValidCase{"request -1", "request STATE", -1, 0},
                      ValidCase{"raise -2147483648", "raise CODE", INT32_MIN, 0},
                      ValidCase{"clear 2147483647", "clear CODE", INT32_MAX, 0},
                      ValidCase{"controller raise 007", "controller raise CODE", 7, 0},
                      ValidCase{"controller device -3 4", "controller device A B", -3, 4},
                      ValidCase{"controller state SystemStateReboot", "controller state STATE", 9, 0},
                      ValidCase{"service secondary 5", "service SET VALUE", 5, 0},
                      ValidCase{"init # first step", "init", 0, 0},
                      ValidCase{"controller device 1 2 #3", "controller device A B", 1, 2}));

// A command of the table written out: its words, then a valid value for each of its arguments.
struct WrittenRow {
    std::vector<std::string> words;
    std::vector<std::string> arguments;
    bool variadic = false; // "[ERROR ...]": any number of the last argument

    explicit WrittenRow(std::string_view syntax) {
        std::istringstream tokens{std::string(syntax)};
        for (std::string token; tokens >> token;) {
            if (token.front() == '[') {
                variadic = true;
                arguments.emplace_back("2:1");
                break;
            }
            const bool placeholder = std::isupper(static_cast<unsigned char>(token.front())) != 0;
            (placeholder ? arguments : words).push_back(placeholder ? valueFor(token) : token);
        }
    }

    static std::string valueFor(const std::string& placeholder) {
        if (placeholder == "STATE") {
            return "SystemStateSleep";
        }
        if (placeholder == "SET") {
            return "primary";
        }
        return placeholder == "LEVELS" ? "1,2" : "1";
    }

    std::string line(std::size_t count) const {
        std::string text;
        for (const std::string& word : words) {
            text += (text.empty() ? "" : " ") + word;
        }
        for (std::size_t index = 0; index < count; ++index) {
            text += " " + (index < arguments.size() ? arguments[index] : std::string("1"));
        }
        return text;
    }
};

// How many rows of the table start with this word.
std::size_t rowsStartingWith(const std::string& word) {
    return static_cast<std::size_t>(
        std::count_if(commandTable().begin(), commandTable().end(),
                      [&](const CommandRow& row) { return WrittenRow(row.syntax).words.front() == word; }));
}

// A scenario of one line, run on a simulation of its own.
struct OneLineRun {
    explicit OneLineRun(const std::string& line) {
        Recorder recorder{nullptr};
        std::ostringstream diagnosed;
        Interpreter interpreter{simulation, recorder, "row.txt", diagnosed};
        status = interpreter.run(line + "\n");
        diagnostics = diagnosed.str();
    }

    RecordingSimulation simulation;
    int status = 0;
    std::string diagnostics;
};

// Every command as its row writes it reaches the simulation as that row, and with an argument
// too few or too many it is refused with its usage ("usage: request STATE"), or with the forms
// of the commands that share its first word where another of them may have been meant.
TEST(EveryCommandTest, IsReadAsItsRowWritesItAndRefusedWithItsUsageOtherwise) {
    for (const CommandRow& row : commandTable()) {
        SCOPED_TRACE(row.syntax);
        const WrittenRow written(row.syntax);

        const OneLineRun valid(written.line(written.arguments.size()));
        EXPECT_EQ(valid.status, 0) << valid.diagnostics;
        if (row.run == Run::ByInterpreter) {
            EXPECT_TRUE(valid.simulation.executed.empty());
        } else {
            ASSERT_EQ(valid.simulation.executed.size(), 1u);
            EXPECT_EQ(valid.simulation.executed[0].row, &row);
        }

        const std::string& word = written.words.front();
        const std::string usage(row.syntax);
        // After a one-word command with other forms, a word where it takes none, or no word where
        // it takes some, may have been meant as another form: the message lists them all.
        const bool amongForms = rowsStartingWith(word) > 1 && written.words.size() == 1;
        const auto usageShown = [&](std::size_t count) {
            return amongForms && (count == 0 || written.arguments.empty())
                       ? ::testing::Matcher<std::string>(
                             ::testing::AllOf(HasSubstr(word + " needs one of: "), HasSubstr(usage)))
                       : ::testing::Matcher<std::string>(HasSubstr("usage: " + usage));
        };
        // The arguments before "[ERROR ...]" are all needed; the errors may be none.
        const std::size_t needed = written.arguments.size() - (written.variadic ? 1 : 0);
        std::vector<std::size_t> wrongCounts;
        if (needed > 0) {
            wrongCounts.push_back(needed - 1);
        }
        if (!written.variadic) {
            wrongCounts.push_back(needed + 1);
        }
        for (const std::size_t count : wrongCounts) {
            const OneLineRun refused(written.line(count));
            SCOPED_TRACE(written.line(count));
            EXPECT_EQ(refused.status, 2);
            EXPECT_THAT(refused.diagnostics, ::testing::AllOf(StartsWith("row.txt:1: "), usageShown(count)));
            EXPECT_TRUE(refused.simulation.executed.empty());
        }
    }
}

// A comment after a command is not part of it, neither of its arguments nor of its echo.
TEST_F(InterpreterTest, CommentAfterACommandIsDropped) {
    EXPECT_EQ(run("errors primary 2:1 #2:2 more\n"), 0);

    ASSERT_EQ(simulation.executed.size(), 1u);
    EXPECT_EQ(simulation.executed[0].errors.size(), 1u);
    EXPECT_EQ(recorder.blocks()[1].command, "errors primary 2:1");
}

// As Notepad saves a file: a byte-order mark, then the first command.
TEST_F(InterpreterTest, ByteOrderMarkAtTheStartIsSkipped) {
    EXPECT_EQ(run("\xef\xbb\xbfinit\r\nregister\r\n"), 0);

    EXPECT_EQ(simulation.executed.size(), 2u);
}

TEST_F(InterpreterTest, ByteOrderMarkElsewhereIsPartOfTheLine) {
    EXPECT_EQ(run("init\n\xef\xbb\xbfregister\n"), 2);

    // The mark is valid UTF-8, so the message shows its three bytes as they are instead of
    // escaping them.
    EXPECT_THAT(diagnostics.str(), StartsWith("bad.txt:2: unknown command '\xef\xbb\xbfregister'"));
}

// shown includes the quotes around the word, so a case also fixes where the shown text ends.
struct ShownWordCase {
    std::string word;
    std::string shown;
};

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int count = 0; count < times; ++count) {
        result += text;
    }
    return result;
}

class ShownWordTest : public InterpreterTest, public ::testing::WithParamInterface<ShownWordCase> {};

// Valid UTF-8 is shown as it is; invalid bytes and control characters are escaped.
TEST_P(ShownWordTest, UnknownCommandShowsTheWordReadably) {
    EXPECT_EQ(run(GetParam().word), 2);

    EXPECT_THAT(diagnostics.str(), HasSubstr("unknown command " + GetParam().shown + " ("));
}

// The literal is split before "ate" because a hex escape takes in every hex digit that follows,
// and "a" is one. In "a\xc3(" only the lead byte is escaped, since "(" cannot continue it. The
// surrogate is U+D800 and the last invalid case U+110000, one past the limit. The 41 two-byte
// characters make 82 bytes, of which 80 are shown before the dots; a cut at 40 bytes would leave
// 20 characters.
INSTANTIATE_TEST_SUITE_P(
    Words, ShownWordTest,
    ::testing::Values(ShownWordCase{"frobni\xc3\xa7"
                                    "ate",
                                    "'frobni\xc3\xa7"
                                    "ate'"}, // U+00E7
                      ShownWordCase{"\xe2\x82\xac\xf0\x9f\x98\x80",
                                    "'\xe2\x82\xac\xf0\x9f\x98\x80'"},               // 3 and 4 bytes
                      ShownWordCase{"a\xc3(", "'a\\xc3('"},                          // a lead byte alone
                      ShownWordCase{"a\xc2\x85", "'a\\xc2\\x85'"},                   // U+0085, a control
                      ShownWordCase{"a\xc0\xaf", "'a\\xc0\\xaf'"},                   // overlong '/'
                      ShownWordCase{"a\xed\xa0\x80", "'a\\xed\\xa0\\x80'"},          // a surrogate
                      ShownWordCase{"a\xf4\x90\x80\x80", "'a\\xf4\\x90\\x80\\x80'"}, // beyond U+10FFFF
                      // 40 characters are shown, not 40 bytes.
                      ShownWordCase{repeated("\xc3\xa9", 41), "'" + repeated("\xc3\xa9", 40) + "...'"}));

// help answers at once: it lists every command and the names a STATE may take, and is not a
// command of the run.
TEST_F(InterpreterTest, HelpListsEveryCommandAndTheSystemStates) {
    EXPECT_EQ(run("help\n"), 0);

    // Driven by the table itself, so a row added there is checked here without a change to the
    // test.
    for (const CommandRow& row : commandTable()) {
        EXPECT_THAT(diagnostics.str(), HasSubstr("  " + std::string(row.syntax) + " "));
    }
    EXPECT_THAT(diagnostics.str(), HasSubstr("SystemStateDialogTurnEngineOn, SystemStateGoingOutOfSleep"));
    EXPECT_THAT(diagnostics.str(), HasSubstr("SystemStateUpgrading, SystemStateService."));
    EXPECT_TRUE(simulation.executed.empty());
    // Only the block before the first command: help writes to the diagnostics and leaves no trace
    // in the transcript.
    EXPECT_EQ(recorder.blocks().size(), 1u);
}

TEST_F(InterpreterTest, ErrorsKeepTypeCodeAndMriAndTheRestOfTheWord) {
    // A word splits at its first two colons only. "2::/a:b" gives type 2, an empty code and the
    // MRI "/a:b", whose own colon stays.
    EXPECT_EQ(run("errors secondary 3 2:17 2:-5:/controller 2::/a:b\n"), 0);

    ASSERT_EQ(simulation.executed.size(), 1u);
    const Command& command = simulation.executed[0];
    EXPECT_EQ(command.set, iface::welt::SetId::Secondary);
    ASSERT_EQ(command.errors.size(), 4u);
    EXPECT_EQ(command.errors[0].getType(), 3);
    EXPECT_EQ(command.errors[0].getCode(), "");
    EXPECT_EQ(command.errors[1].getCode(), "17");
    // The code stays text, sign included, while the type is a number.
    EXPECT_EQ(command.errors[2].getCode(), "-5");
    EXPECT_EQ(command.errors[2].getMri(), "/controller");
    EXPECT_EQ(command.errors[3].getCode(), "");
    EXPECT_EQ(command.errors[3].getMri(), "/a:b");
}

} // namespace
} // namespace tarn::sim
