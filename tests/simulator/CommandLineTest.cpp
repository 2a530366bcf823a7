// The simulator's command line: every option row reaches its field, and what is wrong with a
// command line is said.
#include <CommandLine.h>

#include <gtest/gtest.h>

#include <vector>

namespace tarn::sim {
namespace {

std::optional<Options> parse(std::vector<const char*> arguments, std::string& error) {
    arguments.insert(arguments.begin(), "errorhandler-sim");
    return parseCommandLine(static_cast<int>(arguments.size()), arguments.data(), error);
}

TEST(CommandLineTest, EachOptionSetsItsField) {
    std::string error;
    const auto options = parse({"--module", "m.so", "--name", "N", "--trace", "2", "--trace-location",
                                "--check", "--mermaid", "-", "--mermaid-split", "12", "run.txt"},
                               error);

    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->action, Options::Action::Run);
    EXPECT_EQ(options->modulePath, "m.so");
    EXPECT_EQ(options->moduleName, "N");
    EXPECT_EQ(options->traceLevels, "2");
    EXPECT_TRUE(options->traceLocation);
    EXPECT_TRUE(options->check);
    EXPECT_EQ(options->mermaidPath, "-");
    EXPECT_EQ(options->mermaidSplit, 12);
    EXPECT_EQ(options->scenario, "run.txt");
    // --update goes with --check, a file and no --trace (refused otherwise, below).
    EXPECT_TRUE(parse({"--check", "--update", "run.txt"}, error)->update);
}

// Without --trace the levels are left to the environment.
TEST(CommandLineTest, TraceLevelsAreUnsetWithoutTheOption) {
    std::string error;
    const auto options = parse({}, error);

    ASSERT_TRUE(options);
    EXPECT_FALSE(options->traceLevels);
    EXPECT_EQ(options->scenario, "-");
}

TEST(CommandLineTest, HelpAndVersionEndTheParsing) {
    std::string error;
    EXPECT_EQ(parse({"-h", "--bogus"}, error)->action, Options::Action::Help);
    EXPECT_EQ(parse({"--help"}, error)->action, Options::Action::Help);
    EXPECT_EQ(parse({"--version", "--bogus"}, error)->action, Options::Action::Version);
}

struct BadCase {
    std::vector<const char*> arguments;
    const char* error;
};

constexpr const char* kSplitRange = "--mermaid-split needs a number of commands from 1 to 2147483647";

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(parse(GetParam().arguments, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadCommandLineTest,
    ::testing::Values(BadCase{{"--frobnicate"}, "unknown option --frobnicate"},
                      BadCase{{"--trace"}, "--trace needs a value"},
                      BadCase{{"a.txt", "b.txt"}, "only one scenario may be given"},
                      // The update rewrites a file that a check has read.
                      BadCase{{"--update", "a.txt"}, "--update needs --check and a scenario file"},
                      BadCase{{"--check", "--update"}, "--update needs --check and a scenario file"},
                      BadCase{{"--check", "--update", "-"}, "--update needs --check and a scenario file"},
                      BadCase{{"--check", "--update", "--trace", "2", "a.txt"},
                              "--update takes no --trace: a transcript sets its own levels"},
                      BadCase{{"--mermaid-split", "0"}, kSplitRange},
                      BadCase{{"--mermaid-split", "many"}, kSplitRange}));

// The usage text is built from the same rows: each option appears in it.
TEST(CommandLineTest, UsageNamesEveryOption) {
    for (const char* option : {"[--module PATH]", "[--trace LEVELS]", "[--check]", "[--mermaid FILE]",
                               "[--version]", "  --trace-location  "}) {
        EXPECT_NE(usage().find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace tarn::sim
