// The sequence diagram: who sends what, text that Mermaid would read as syntax kept as text, the
// statechart's phases as bands, comments as section headings, and long runs split.
#include <CommandParser.h>
#include <MermaidWriter.h>
#include <TraceNote.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tarn::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each band is written as the full opening statement, so a test can list it among the expected
// statements. The three must match what the writer emits character for character, spaces after the
// commas included.
constexpr const char* kPreparing = "rect rgb(255, 236, 196)";
constexpr const char* kPresent = "rect rgb(255, 214, 214)";
constexpr const char* kLifecycle = "rect rgb(228, 233, 242)";

// A run as the interpreter records it: each command parsed from its scenario line, then the
// lines it caused; a line in parentheses is one the run does not print.
class MermaidWriterTest : public ::testing::Test {
protected:
    void command(const std::string& line, const std::vector<std::string>& caused = {}) {
        recorder.beginCommand(++lineNumber, parseScenarioLine(line).command);
        for (const auto& output : caused) {
            if (output.front() == '(') {
                // Drops both parentheses: "(~ L2 x)" has 8 characters, so 6 are taken from index
                // 1, giving "~ L2 x".
                recorder.emitUnprinted(output.substr(1, output.size() - 2));
            } else {
                recorder.emit(output);
            }
        }
    }

    // Takes up a scenario line but begins no block, so the text waits in the recorder for the
    // command that follows.
    void comment(const std::string& text) {
        ++lineNumber;
        recorder.comment(text);
    }

    // May be called without ending the run, since it reads the blocks recorded so far. A small
    // commandsPerDiagram lets a test split a run of a few commands.
    MermaidDocument written(int commandsPerDiagram = kCommandsPerDiagram) const {
        return mermaidDocument("run", recorder.blocks(), commandsPerDiagram);
    }

    std::string document() const { return written().markdown; }

    // The diagram's statements after the participants, without their indentation.
    std::vector<std::string> statements() const {
        // Meant for runs that fit one diagram: once the body has begun, the header lines of a
        // second diagram would be listed as statements too.
        std::istringstream text(document());
        std::vector<std::string> lines;
        bool body = false;
        for (std::string line; std::getline(text, line);) {
            // For a blank line find_first_not_of gives npos, and substr from there would throw.
            // Taking the smaller of it and the size gives an empty statement instead.
            const std::string statement = line.substr(std::min(line.find_first_not_of(' '), line.size()));
            if (body && statement != "```") {
                lines.push_back(statement);
            }
            // Set after the line has been looked at, so the participant line itself is left out.
            // This relies on Module being declared last; a participant after it would show up as a
            // statement.
            body = body || statement == "participant Module";
        }
        return lines;
    }

    Recorder recorder{nullptr};
    // The last scenario line used, shared by command() and comment() so that comments count as
    // lines too.
    int lineNumber = 0;
};

// The machine's line after an event, as the module writes it at level 2.
std::string processed(const std::string& event, const std::string& state) {
    // The event and the state must stay in these brackets and braces, as that is where the writer
    // finds them. With "EvStop" and "Stopped" the line ends in "Event processed [EvStop] new state
    // [ 1: {Stopped} ]".
    return "~ L2 DALT ErrorHandlerStateMachine: Event processed [" + event + "] new state [ 1: {" + state +
           "} ]";
}

// Adds the parentheses that command() takes off again before it records the line as unprinted.
std::string unprinted(const std::string& line) {
    return '(' + line + ')';
}

TEST_F(MermaidWriterTest, CommandsGoIntoTheModuleAndCallsComeOutOfIt) {
    command("client");
    command("errors primary 2:5",
            {"= primary errorsChanged 2:5", "< controller requestSystemState SystemStateService",
             "< client prepareForOff", "! fatal a;b#c<d>"});

    // The first diagram has no number after autonumber, so Mermaid counts its messages from 1.
    EXPECT_THAT(document(), HasSubstr("```mermaid\nsequenceDiagram\n    autonumber\n"));
    // The prefix of a line decides its drawing: "=" is a message into the module, "<" one out of
    // it to the named participant, and "!" a note over the module. Replacing characters must not
    // touch the codes already put in: if "#" were replaced after ";", the "#59;" would itself be
    // changed.
    EXPECT_THAT(statements(),
                ElementsAre("Client->>Module: setClient", "Note over ErrorService: errors primary 2:5",
                            "ErrorService->>Module: primary errorsChanged 2:5",
                            "Module->>Controller: requestSystemState<br/>SystemStateService",
                            "Module->>Client: prepareForOff",
                            "Note over Module: fatal a#59;b#35;c#lt;d#gt;"));
    EXPECT_THAT(document(), Not(HasSubstr("a;b")));
}

// Mermaid draws a diagram as wide as its longest texts: they are broken into lines at words.
TEST_F(MermaidWriterTest, LongTextsAreBrokenAtWords) {
    // The host's call has a first word longer than a line. It stays whole on a line of its own and
    // the break comes after it, while the paths are not broken at their colons or slashes.
    command("errors primary 2:4711:/engine/fuser 3:12:/engine/tray",
            {"< host confirmWithANameLongerThanAnyLineOfALabel now"});

    EXPECT_THAT(
        statements(),
        ElementsAre("Note over ErrorService: errors primary<br/>2:4711:/engine/fuser<br/>3:12:/engine/tray",
                    "Module->>Host: confirmWithANameLongerThanAnyLineOfALabel<br/>now"));
}

// A block under a heading of its own, as a test writes one, is no command and is not drawn.
TEST_F(MermaidWriterTest, BlockWithoutACommandDrawsOnlyItsLines) {
    // A plain string takes the place of a parsed command here, so there is no sender, receiver or
    // message to draw from it.
    recorder.beginCommand(1, std::string("direct call"));
    recorder.emit("< client prepareForOff");

    EXPECT_THAT(document(), Not(HasSubstr("direct call")));
    EXPECT_THAT(statements(), ElementsAre("Module->>Client: prepareForOff"));
}

// The typical error episode, with the machine's lines left out of the printed run: the state
// changes still show, and so do the bands.
TEST_F(MermaidWriterTest, ErrorEpisodeIsABandForEachPhaseWithANoteAtEachChange) {
    // The band opens at the machine's line and not at the command, so the note and the message
    // that caused the error stand before it.
    command("errors primary 2",
            {"= primary errorsChanged 2", unprinted(processed("EvErrorAdded", "Container::PrepareForOff")),
             "< client prepareForOff"});
    // The command is drawn before the lines it caused, so preparedForOff is still in the preparing
    // band, which then closes as the state changes.
    command("prepared", {unprinted(processed("EvPreparedForOff", "Container::ErrorPresent")),
                         "< client setErrorPresent true"});
    // The first machine line names the state the machine is already in, so it adds neither a note
    // nor a new band. The second leaves the error phases: the band closes, and the note for
    // NoErrorPresent stands outside any band.
    command("softswitch", {unprinted(processed("EvSoftswitchPressed", "Container::ErrorPresent")),
                           "< primary removeErrors type=2 code=-", "= primary errorsChanged",
                           unprinted(processed("EvErrorRemoved", "Container::NoErrorPresent")),
                           "< client setErrorPresent false"});

    EXPECT_THAT(statements(),
                ElementsAre("Note over ErrorService: errors primary 2",
                            "ErrorService->>Module: primary errorsChanged 2", kPreparing,
                            "Note over Module: → PrepareForOff", "Module->>Client: prepareForOff",
                            "Client->>Module: preparedForOff", "end", kPresent,
                            "Note over Module: → ErrorPresent", "Module->>Client: setErrorPresent true",
                            "Client->>Module: softswitchPressed",
                            "Module->>ErrorService: primary removeErrors type=2<br/>code=-",
                            "ErrorService->>Module: primary errorsChanged", "end",
                            "Note over Module: → NoErrorPresent", "Module->>Client: setErrorPresent false"));
}

// With level 2 printed, the machine's line is the note at the change, shortened (and broken
// before the arrow when long); after an event that changed nothing it is left out.
TEST_F(MermaidWriterTest, PrintedMachineLineIsTheNoteAtTheChange) {
    // The other trace line, "EvErrorAdded [nErrors=1]", reports no new state, so it is a plain
    // note ahead of the band.
    command("errors primary 2",
            {"= primary errorsChanged 2", "~ L2 EvErrorAdded [nErrors=1]",
             processed("EvErrorAdded", "Container::PrepareForOff"), "< client prepareForOff"});
    // The state stays PrepareForOff, so the message is drawn but the printed machine line is not.
    command("request SystemStateStandby", {processed("EvRequestSystemState", "Container::PrepareForOff")});
    command("prepared", {processed("EvPreparedForOff", "Container::ErrorPresent")});

    // "EvErrorAdded → PrepareForOff" is 28 characters and stays on one line; "EvPreparedForOff →
    // ErrorPresent" is 31 and is broken. The last "end" closes the band of a run that finishes
    // while the error is still present.
    EXPECT_THAT(statements(), ElementsAre("Note over ErrorService: errors primary 2",
                                          "ErrorService->>Module: primary errorsChanged 2",
                                          "Note over Module: EvErrorAdded nErrors=1", kPreparing,
                                          "Note over Module: EvErrorAdded → PrepareForOff",
                                          "Module->>Client: prepareForOff",
                                          "Client->>Module: requestSystemState<br/>SystemStateStandby",
                                          "Client->>Module: preparedForOff", "end", kPresent,
                                          "Note over Module: EvPreparedForOff<br/>→ ErrorPresent", "end"));
}

// A lifecycle step keeps its own band even when the state changes in it; the phase's band
// comes back after it.
TEST_F(MermaidWriterTest, LifecycleStepIsABandOfItsOwn) {
    // Bands do not nest here: the preparing band ends before the disconnect and opens again for
    // the next command, because the state is still PrepareForOff. After the stop the state is
    // Stopped, which has no band, so the softswitch is drawn without one.
    command("errors primary 2", {unprinted(processed("EvErrorAdded", "Container::PrepareForOff"))});
    command("disconnect", {"< host confirmDisconnectModule"});
    command("prepared");
    command("stop", {unprinted(processed("EvStop", "Stopped")), "< host confirmStopModule"});
    command("softswitch");

    EXPECT_THAT(statements(),
                ElementsAre("Note over ErrorService: errors primary 2", kPreparing,
                            "Note over Module: → PrepareForOff", "end", kLifecycle,
                            "Host->>Module: disconnectModule", "Module->>Host: confirmDisconnectModule",
                            "end", kPreparing, "Client->>Module: preparedForOff", "end", kLifecycle,
                            "Host->>Module: stopModule", "Note over Module: → Stopped",
                            "Module->>Host: confirmStopModule", "end", "Client->>Module: softswitchPressed"));
}

// The comments before a command head its section across the whole diagram, outside any band.
TEST_F(MermaidWriterTest, CommentsAreNotesAcrossAllParticipants) {
    // Three comment lines make one heading. They are joined with single spaces and the empty one
    // adds nothing, not even a second space.
    comment("The first error;");
    comment("");
    comment("prepared for at once.");
    command("errors primary 2", {unprinted(processed("EvErrorAdded", "Container::PrepareForOff"))});
    comment("Then the client.");
    command("prepared");

    // The second heading comes while the state is still PrepareForOff, so the band closes before
    // it and opens again after it, with no state note since nothing changed. Headings are not
    // broken into lines as messages are.
    EXPECT_THAT(statements(), ElementsAre("Note over Host,Module: The first error#59; prepared for at once.",
                                          "Note over ErrorService: errors primary 2", kPreparing,
                                          "Note over Module: → PrepareForOff", "end",
                                          "Note over Host,Module: Then the client.", kPreparing,
                                          "Client->>Module: preparedForOff", "end"));
}

// A run to split and the split expected. The numbers in perDiagram add up to commands, as no
// command may be lost or drawn twice.
struct SplitCase {
    int commands;
    std::vector<int> sectionsAt; // the commands that a comment comes before, from 1
    int commandsPerDiagram;
    std::vector<int> perDiagram; // the commands each diagram holds
};

// Takes the parameter through WithParamInterface because MermaidWriterTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class SplitTest : public MermaidWriterTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, DiagramsHoldAtMostTheCommandsAndEndBeforeALateSection) {
    const SplitCase& split = GetParam();
    for (int number = 1; number <= split.commands; ++number) {
        if (std::count(split.sectionsAt.begin(), split.sectionsAt.end(), number) != 0) {
            comment("section");
        }
        // A softswitch without caused lines draws exactly one message, so the arrows counted below
        // are the commands in a diagram.
        command("softswitch");
    }

    const MermaidDocument document = written(split.commandsPerDiagram);

    std::vector<int> perDiagram;
    std::size_t at = 0;
    int numbered = 0;
    // The search resumes at the closing fence of the diagram just read, so the next match is the
    // start of the following one.
    while ((at = document.markdown.find("sequenceDiagram\n", at)) != std::string::npos) {
        const std::size_t end = document.markdown.find("```", at);
        const std::string diagram = document.markdown.substr(at, end - at);
        // Numbering goes on across diagrams: for 3, 3 and 1 commands the headers are "autonumber",
        // "autonumber 4" and "autonumber 7".
        const std::string numbering =
            numbered == 0 ? "    autonumber\n" : "    autonumber " + std::to_string(numbered + 1) + "\n";
        EXPECT_THAT(diagram, HasSubstr(numbering));
        std::size_t messages = 0;
        for (std::size_t m = 0; (m = diagram.find("->>", m)) != std::string::npos; ++m) {
            ++messages;
        }
        perDiagram.push_back(static_cast<int>(messages));
        numbered += static_cast<int>(messages);
        at = end;
    }
    EXPECT_EQ(perDiagram, split.perDiagram);
    EXPECT_EQ(document.diagramLengths.size(), split.perDiagram.size());
    // Part headings belong to split runs; a run in a single diagram must have no second-level
    // heading at all.
    if (split.perDiagram.size() > 1) {
        EXPECT_THAT(document.markdown, HasSubstr("\n## Part 1 of " + std::to_string(split.perDiagram.size()) +
                                                 ": scenario lines "));
    } else {
        EXPECT_THAT(document.markdown, Not(HasSubstr("\n## ")));
    }
}

// With a section at 4 and room for 5, the diagram ends after 3 commands so that the heading starts
// the next. Of sections at 2 and 4 the later one is used. A section at 2 with room for 6 comes too
// early and is passed over, giving 6 and 1, but with room for 2 it does cut after the first
// command. A section at 1 already starts its diagram and cuts nothing.
INSTANTIATE_TEST_SUITE_P(Runs, SplitTest,
                         ::testing::Values(SplitCase{7, {}, 7, {7}}, SplitCase{7, {}, 3, {3, 3, 1}},
                                           SplitCase{7, {4}, 5, {3, 4}}, SplitCase{7, {2, 4}, 5, {3, 4}},
                                           SplitCase{7, {2}, 2, {1, 2, 2, 2}},
                                           SplitCase{7, {1, 5}, 6, {4, 3}}, SplitCase{7, {2}, 6, {6, 1}}));

// Mermaid's limit counts UTF-16 code units: the arrow of a state note is one, not three bytes.
TEST_F(MermaidWriterTest, LengthIsCountedAsMermaidCountsIt) {
    // This run draws a single state note, so its diagram holds exactly one character outside
    // ASCII.
    command("errors primary 2", {unprinted(processed("EvErrorAdded", "Container::PrepareForOff"))});

    const MermaidDocument document = written();
    const std::size_t begin = document.markdown.find("sequenceDiagram");
    // Counts from the diagram's first word up to the closing fence, with the last line break but
    // without the fences.
    const std::size_t bytes = document.markdown.find("```", begin) - begin;

    // Stops the test here if there is no length, since the next line reads the first one.
    ASSERT_EQ(document.diagramLengths.size(), 1U);
    // The arrow takes three bytes in UTF-8 and one unit in UTF-16, hence two fewer than the bytes.
    EXPECT_EQ(document.diagramLengths[0], bytes - 2);
}

// A scenario line and the whole statement it must be drawn as, participants and line breaks
// included.
struct DrawnCase {
    const char* line;
    const char* drawn;
};

class DrawnCommandTest : public MermaidWriterTest, public ::testing::WithParamInterface<DrawnCase> {};

TEST_P(DrawnCommandTest, IsDrawnFromItsRow) {
    command(GetParam().line);

    // Looks for the statement among the others, so a row does not depend on what else the writer
    // adds around the command.
    EXPECT_THAT(statements(), ::testing::Contains(GetParam().drawn));
}

// Commands that send nothing to the module themselves, such as report and trace, are notes over a
// participant. A comment after a command is not drawn. "serviceNotification secondary 5" has 31
// characters, so its last word moves to a second line.
INSTANTIATE_TEST_SUITE_P(
    Commands, DrawnCommandTest,
    ::testing::Values(
        DrawnCase{"disconnect", "Host->>Module: disconnectModule"},
        DrawnCase{"unload", "Host->>Module: unload"}, DrawnCase{"client", "Client->>Module: setClient"},
        DrawnCase{"client none", "Client->>Module: setClient(none)"},
        DrawnCase{"request SystemStateStandby", "Client->>Module: requestSystemState<br/>SystemStateStandby"},
        DrawnCase{"raise -7", "Client->>Module: raiseControllerError -7"},
        DrawnCase{"controller device 1 2", "Controller->>Module: notifyDeviceState 1 2"},
        DrawnCase{"controller state 9", "Controller->>Module: notifySystemState 9"},
        DrawnCase{"service secondary 5", "ErrorService->>Module: serviceNotification secondary<br/>5"},
        DrawnCase{"report secondary", "Note over ErrorService: report secondary"},
        DrawnCase{"trace 1,2 # levels", "Note over Host: trace 1,2"}));

struct NoteCase {
    const char* message;
    const char* note;
};

// Needs no recorder or document, as shortTraceNote() works on the text of one message alone.
class ShortTraceNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ShortTraceNoteTest, KeepsWhatAReaderNeeds) {
    EXPECT_EQ(shortTraceNote(GetParam().message), GetParam().note);
}

// What goes is the machine's prefix, the qualifiers before "::", the brackets and the source
// position after "@". The state is dropped from a line about an event but kept where it is the
// whole message. A "state=" key goes, and SystemStateService becomes Service, whereas "nErrors=1"
// keeps its key because the number alone would say nothing.
INSTANTIATE_TEST_SUITE_P(
    TraceLines, ShortTraceNoteTest,
    ::testing::Values(
        NoteCase{"DALT ErrorHandlerStateMachine: Processing event [EvStop] current state [ 1: "
                 "{Container::NoErrorPresent} ]",
                 "processing EvStop"},
        NoteCase{"DALT ErrorHandlerStateMachine: unconsumed event [EvPreparedForOff] in state [ 1: "
                 "{Container::NoErrorPresent} ]",
                 "unconsumed EvPreparedForOff"},
        NoteCase{"DALT ErrorHandlerStateMachine: Current state [1: {Container::NoErrorPresent} ]",
                 "in NoErrorPresent"},
        NoteCase{"Discarded event tarn::dvcprx::dalt_mirel::iEvReqState in state "
                 "tarn::dvcprx::dalt_mirel::Stopped",
                 "Discarded event iEvReqState in state Stopped"},
        NoteCase{"EvErrorAdded [nErrors=1]", "EvErrorAdded nErrors=1"},
        NoteCase{"ErrorHandler::requestSystemState [state=SystemStateService]", "requestSystemState Service"},
        NoteCase{"EvRequestSystemState [state=42]", "EvRequestSystemState 42"},
        NoteCase{"initModule @ DALT_MIREL2 module.cpp:36 initModule", "initModule"}));

// Only the machine's line after an event names the state it is in.
TEST(ProcessedEventTest, IsReadFromTheLineAfterAnEventOnly) {
    // The source position after the closing bracket must not get into the state that is read.
    const auto processed =
        processedEvent("M: Event processed [EvStop] new state [ 1: {Stopped} ] @ DALT_MIREL2 x.cpp:1 f");
    // The result is dereferenced below, so the test has to stop here if it is empty.
    ASSERT_TRUE(processed);
    EXPECT_EQ(processed->event, "EvStop");
    EXPECT_EQ(processed->state, "Stopped");
    // Names a state but no event, so it must not be taken for a change.
    EXPECT_FALSE(processedEvent("M: Current state [1: {Container::ErrorPresent} ]"));
    // Breaks off before the state in braces: an event alone is not enough for a result.
    EXPECT_FALSE(processedEvent("M: Event processed [EvStop] new state"));
}

} // namespace
} // namespace tarn::sim
