// The trace library's start from the environment: the test's entry sets FEN_RASK_LEVELS to
// "1, 3" and FEN_RASK_FILE to a file in the working folder.
#include <fen_rask_host.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A carriage return at the end is stripped, so files with either line ending compare alike.
std::vector<std::string> linesOf(const char* fileName) {
    std::ifstream file(fileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The size is tested first because the unsigned subtraction would wrap for a text shorter than the
// ending. Only endings are compared, as the start of a line varies from run to run.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(TraceEnvironmentTest, LevelsComeFromTheEnvironmentAndLinesGoToTheNamedFile) {
    // Lines left by an earlier run would upset the count of two; a missing file is no failure.
    std::remove("trace-environment.log");
    EXPECT_NE(trace_enabled(1), 0);
    EXPECT_EQ(trace_enabled(2), 0);
    EXPECT_NE(trace_enabled(3), 0);

    // The log call passes no level: the 3 in the line comes from the last trace_enabled call.
    rask_trc_log("env.cpp", 7, "envTest", "ENV", rask_trc_msg("traced %d", 3));
    rask_sds_log("env.cpp", 8, "envTest", "ENV", rask_sds_fatal(1, 11504, "fatal"));

    const std::vector<std::string> lines = linesOf("trace-environment.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(endsWith(lines[0], " | 3 | ENV | env.cpp:7 | envTest | traced 3")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], " | FATAL | ENV | env.cpp:8 | envTest | fatal")) << lines[1];
}

} // namespace
