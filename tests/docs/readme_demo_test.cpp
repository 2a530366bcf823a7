// README shows an excerpt of the demo's output: whole commands of the run with "..." where some
// are left out. The demo's full output is held by tests/dist/demo.expected, so the excerpt is
// held to that file: each command of the excerpt, with every line it shows, stands there in
// the excerpt's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines readLines(const std::string& relativePath) {
    std::ifstream in(std::string(TARN_SOURCE_DIR) + "/" + relativePath);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool isCommand(const std::string& line) {
    return line.rfind("> ", 0) == 0;
}

// The fenced block after the line that ends in "Its output starts:", split into its commands,
// each with the lines that follow it up to the next command or "...".
std::vector<Lines> excerptCommands(const Lines& readme) {
    const std::string marker = "Its output starts:";
    auto at = readme.begin();
    while (at != readme.end() && (at->size() < marker.size() ||
                                  at->compare(at->size() - marker.size(), marker.size(), marker) != 0)) {
        ++at;
    }
    at = std::find_if(at, readme.end(), [](const std::string& line) { return line.rfind("```", 0) == 0; });
    std::vector<Lines> commands;
    if (at == readme.end()) {
        return commands;
    }
    ++at;
    for (; at != readme.end() && at->rfind("```", 0) != 0; ++at) {
        if (isCommand(*at)) {
            commands.push_back({*at});
        } else if (*at != "..." && !commands.empty()) {
            commands.back().push_back(*at);
        }
    }
    return commands;
}

TEST(ReadmeDemo, EveryCommandOfTheExcerptShowsTheLinesTheDemoGivesIt) {
    const Lines run = readLines("tests/dist/demo.expected");
    const std::vector<Lines> commands = excerptCommands(readLines("README.md"));
    ASSERT_FALSE(commands.empty()) << "README.md has no demo excerpt after \"Its output starts:\"";
    std::size_t from = 0;
    for (const Lines& command : commands) {
        while (from < run.size() && run[from] != command.front()) {
            ++from;
        }
        ASSERT_LT(from, run.size()) << "README.md: the demo runs no \"" << command.front()
                                    << "\" at this point; ./dev goldens refreshes the excerpt";
        Lines shown(run.begin() + static_cast<std::ptrdiff_t>(from) + 1, run.end());
        auto next = std::find_if(shown.begin(), shown.end(), isCommand);
        shown.erase(next, shown.end());
        EXPECT_EQ(Lines(command.begin() + 1, command.end()), shown)
            << "README.md: the lines shown under \"" << command.front() << "\" differ from the demo's; "
            << "./dev goldens refreshes the excerpt";
        ++from;
    }
}

} // namespace
