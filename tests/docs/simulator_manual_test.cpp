// The simulator manual's list of commands against the simulator's own: the block after
// "<!-- errorhandler-sim help -->" is what 'help' prints from the command table, so a command
// that the table gains or loses shows in the manual once ./dev goldens has run.
#include <CommandTable.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const char* const kManual = "tools/errorhandler-sim/README.md";

// The fenced block after the marker, each line with its line end; empty if there is none.
std::string manualHelp() {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + kManual);
    std::string line;
    while (std::getline(in, line) && line != "<!-- errorhandler-sim help -->") {
    }
    if (!std::getline(in, line) || line != "```text") {
        return {};
    }
    std::string block;
    while (std::getline(in, line) && line != "```") {
        block += line + '\n';
    }
    return block;
}

TEST(SimulatorManual, ItsListOfCommandsIsWhatHelpPrints) {
    const std::string written = manualHelp();
    ASSERT_FALSE(written.empty()) << kManual
                                  << " has no ```text block after \"<!-- errorhandler-sim help -->\"";
    EXPECT_EQ(written, tarn::sim::commandSummary())
        << kManual << "'s list of commands is not the simulator's help; ./dev goldens writes it afresh";
}

} // namespace
