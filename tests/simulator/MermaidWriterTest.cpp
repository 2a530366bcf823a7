// The sequence diagram: who sends what, and text that Mermaid would read as syntax kept as text.
#include <CommandParser.h>
#include <MermaidWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A run as the interpreter records it: each command parsed from its scenario line, then the
// lines it caused.
class MermaidWriterTest : public ::testing::Test {
protected:
    void command(const std::string& line, const std::vector<std::string>& caused = {}) {
        recorder.beginCommand(++lineNumber, parseScenarioLine(line).command);
        for (const auto& output : caused) {
            recorder.emit(output);
        }
    }

    std::string document() const { return mermaidDocument("run", recorder.blocks()); }

    Recorder recorder{nullptr};
    int lineNumber = 0;
};

TEST_F(MermaidWriterTest, CommandsGoIntoTheModuleAndCallsComeOutOfIt) {
    command("init", {"~ L1 initModule", "< host confirmInitModule"});
    command("errors primary 2:5",
            {"= primary errorsChanged 2:5", "< controller requestSystemState SystemStateService",
             "< client prepareForOff", "! fatal a;b#c<d>"});

    EXPECT_THAT(document(), HasSubstr("```mermaid\nsequenceDiagram\n"));
    EXPECT_THAT(document(), HasSubstr("    Host->>Module: initModule\n"
                                      "    Note right of Module: L1 initModule\n"
                                      "    Module->>Host: confirmInitModule\n"));
    EXPECT_THAT(document(), HasSubstr("    Note over ErrorService: errors primary 2:5\n"
                                      "    ErrorService->>Module: primary errorsChanged 2:5\n"
                                      "    Module->>Controller: requestSystemState SystemStateService\n"
                                      "    Module->>Client: prepareForOff\n"
                                      "    Note right of Module: fatal a#59;b#35;c#lt;d#gt;\n"));
    EXPECT_THAT(document(), Not(HasSubstr("a;b")));
}

// A block under a heading of its own, as a test writes one, is no command and is not drawn.
TEST_F(MermaidWriterTest, BlockWithoutACommandDrawsOnlyItsLines) {
    recorder.beginCommand(1, std::string("direct call"));
    recorder.emit("< client prepareForOff");

    EXPECT_THAT(document(), Not(HasSubstr("direct call")));
    EXPECT_THAT(document(), HasSubstr("    Module->>Client: prepareForOff\n"));
}

struct DrawnCase {
    const char* line;
    const char* drawn;
};

class DrawnCommandTest : public MermaidWriterTest, public ::testing::WithParamInterface<DrawnCase> {};

TEST_P(DrawnCommandTest, IsDrawnFromItsRow) {
    command(GetParam().line);

    EXPECT_THAT(document(), HasSubstr(std::string("\n    ") + GetParam().drawn + "\n```"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DrawnCommandTest,
    ::testing::Values(
        DrawnCase{"disconnect", "Host->>Module: disconnectModule"},
        DrawnCase{"unload", "Host->>Module: unload"}, DrawnCase{"client", "Client->>Module: setClient"},
        DrawnCase{"client none", "Client->>Module: setClient(none)"},
        DrawnCase{"request SystemStateStandby", "Client->>Module: requestSystemState SystemStateStandby"},
        DrawnCase{"raise -7", "Client->>Module: raiseControllerError -7"},
        DrawnCase{"controller device 1 2", "Controller->>Module: notifyDeviceState 1 2"},
        DrawnCase{"controller state 9", "Controller->>Module: notifySystemState 9"},
        DrawnCase{"service secondary 5", "ErrorService->>Module: serviceNotification secondary 5"},
        DrawnCase{"report secondary", "Note over ErrorService: report secondary"},
        DrawnCase{"trace 1,2 # levels", "Note over Host: trace 1,2"}));

} // namespace
} // namespace tarn::sim
