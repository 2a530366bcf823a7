// --check's comparison of a command's output with the lines the scenario expects.
#include <ExpectationCheck.h>

#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

RecordedBlock block(int line, std::vector<ExpectedLine> expected, std::vector<std::string> actual) {
    RecordedBlock result;
    result.line = line;
    result.command = "cmd";
    result.expected = std::move(expected);
    result.actual = std::move(actual);
    return result;
}

std::vector<std::string> described(const std::vector<RecordedBlock>& blocks) {
    std::vector<std::string> lines;
    for (const auto& difference : compareExpectations(blocks)) {
        lines.push_back(describe("t.txt", difference));
    }
    return lines;
}

TEST(ExpectationCheckTest, EqualLinesGiveNoDifferenceWhateverTheLineEnds) {
    EXPECT_TRUE(described({block(1, {{2, "< a\r"}, {3, "< b "}}, {"< a", "< b"})}).empty());
}

// One missing line is reported alone; the lines after it still match.
TEST(ExpectationCheckTest, MissingLineIsReportedAtItsOwnLine) {
    EXPECT_EQ(described({block(4, {{5, "< a"}, {6, "< b"}, {7, "< c"}}, {"< a", "< c"})}),
              std::vector<std::string>{"t.txt:6: missing: < b"});
}

// An unexpected line is reported at the line it would take: before the expected line it came
// before, or after the command's last line.
TEST(ExpectationCheckTest, UnexpectedLineIsReportedWhereItBelongs) {
    EXPECT_EQ(described({block(4, {{5, "< a"}, {6, "< c"}}, {"< a", "< b", "< c", "< d"})}),
              (std::vector<std::string>{"t.txt:6: unexpected: < b", "t.txt:7: unexpected: < d"}));
    EXPECT_EQ(described({block(4, {{5, "< a"}, {6, "< b"}}, {"< x", "< c"})}),
              (std::vector<std::string>{"t.txt:5: unexpected: < x", "t.txt:5: unexpected: < c",
                                        "t.txt:5: missing: < a", "t.txt:6: missing: < b"}));
}

// Lines in another order, or under another command, are differences: each command's lines
// stand on their own.
TEST(ExpectationCheckTest, BlocksAreComparedSeparately) {
    const auto differences = described({block(1, {{2, "< a"}}, {}), block(3, {}, {"< a"}),
                                        block(5, {{6, "< x"}, {7, "< y"}}, {"< y", "< x"})});

    EXPECT_EQ(differences, (std::vector<std::string>{"t.txt:2: missing: < a", "t.txt:4: unexpected: < a",
                                                     "t.txt:6: unexpected: < y", "t.txt:7: missing: < y"}));
}

// The summary of a check that found nothing: the commands, not the block before the first one,
// and every expected line.
TEST(ExpectationCheckTest, MatchIsSummarised) {
    const std::vector<RecordedBlock> blocks = {block(0, {{1, "< load"}}, {"< load"}),
                                               block(2, {{3, "< a"}, {4, "< b"}}, {"< a", "< b"}),
                                               block(6, {}, {})};

    EXPECT_EQ(describeMatch("t.txt", blocks), "t.txt: 2 commands, 3 lines match");
}

} // namespace
} // namespace tarn::sim
