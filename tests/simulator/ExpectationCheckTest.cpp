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

TEST(ExpectationCheckTest, UnexpectedLineIsReportedAfterTheLineBeforeIt) {
    EXPECT_EQ(described({block(4, {{5, "< a"}, {6, "< c"}}, {"< a", "< b", "< c", "< d"})}),
              (std::vector<std::string>{"t.txt:5: unexpected: < b", "t.txt:6: unexpected: < d"}));
}

// Lines in another order, or under another command, are differences: each command's lines
// stand on their own.
TEST(ExpectationCheckTest, BlocksAreComparedSeparately) {
    const auto differences = described({block(1, {{2, "< a"}}, {}), block(3, {}, {"< a"}),
                                        block(5, {{6, "< x"}, {7, "< y"}}, {"< y", "< x"})});

    EXPECT_EQ(differences, (std::vector<std::string>{"t.txt:2: missing: < a", "t.txt:3: unexpected: < a",
                                                     "t.txt:5: unexpected: < y", "t.txt:7: missing: < y"}));
}

} // namespace
} // namespace tarn::sim
