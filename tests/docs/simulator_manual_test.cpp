// The simulator manual's table of commands against the simulator's own command table: each
// command the simulator knows has its row in the manual, and the manual names no command that
// the simulator does not know, each written as its row's syntax.
#include <CommandTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

using ::testing::IsEmpty;

const char* const kManual = "tools/errorhandler-sim/README.md";

// The commands in the first column of the manual's table under "| command | what it does |",
// each written in backticks; several may share a row.
std::set<std::string> manualCommands() {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + kManual);
    std::string line;
    while (std::getline(in, line) && line != "| command | what it does |") {
    }
    std::getline(in, line); // |---|---|
    std::set<std::string> commands;
    while (std::getline(in, line) && line.rfind("| ", 0) == 0) {
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            commands.insert(cell.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return commands;
}

TEST(SimulatorManual, ItsTableOfCommandsHoldsEveryCommandOfTheSimulatorAndNoOther) {
    const std::set<std::string> written = manualCommands();
    ASSERT_FALSE(written.empty()) << kManual << " has no table under \"| command | what it does |\"";
    std::set<std::string> known;
    for (const tarn::sim::CommandRow& row : tarn::sim::commandTable()) {
        known.emplace(row.syntax);
    }

    std::set<std::string> missing;
    for (const std::string& command : known) {
        if (written.count(command) == 0) {
            missing.insert(command);
        }
    }
    std::set<std::string> unknown;
    for (const std::string& command : written) {
        if (known.count(command) == 0) {
            unknown.insert(command);
        }
    }
    EXPECT_THAT(missing, IsEmpty()) << "commands of CommandTable.cpp without their row in " << kManual;
    EXPECT_THAT(unknown, IsEmpty()) << "commands of " << kManual << " that CommandTable.cpp does not have";
}

} // namespace
