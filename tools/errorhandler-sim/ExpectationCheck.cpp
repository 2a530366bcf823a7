/*
 * Pairs the expected lines of each recorded block with its actual lines and turns whatever finds
 * no partner into differences that carry a scenario line. Blocks are compared one at a time, so a
 * surplus line in one cannot shift the next. The remaining functions only format: the match
 * summary counts without comparing, so it is true only after a comparison that found nothing.
 */
#include "ExpectationCheck.h"

#include <algorithm>
#include <string_view>

namespace tarn::sim {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Longest common subsequence of the expected and the actual lines of one block; what is not
// part of it is missing (expected only) or unexpected (actual only).
void compareBlock(const RecordedBlock& block, std::vector<Difference>& differences) {
    const auto& expected = block.expected;
    const auto& actual = block.actual;
    const std::size_t rows = expected.size();
    const std::size_t columns = actual.size();
    std::vector<std::vector<std::size_t>> common(rows + 1, std::vector<std::size_t>(columns + 1, 0));
    // Each entry is the size of the best pairing of the lines from row and column on. Filling runs
    // backwards because an entry needs its neighbours below and to the right; the extra last row
    // and column stay 0 for a side that has run out.
    for (std::size_t row = rows; row-- > 0;) {
        for (std::size_t column = columns; column-- > 0;) {
            common[row][column] =
                withoutTrailingBlanks(expected[row].text) == withoutTrailingBlanks(actual[column])
                    ? common[row + 1][column + 1] + 1
                    : std::max(common[row + 1][column], common[row][column + 1]);
        }
    }
    // Unexpected lines wait for the line of the next expected one, which is where they belong.
    std::size_t waiting = differences.size();
    const auto place = [&](int line) {
        for (; waiting < differences.size(); ++waiting) {
            differences[waiting].line = line;
        }
    };
    int lastLine = block.line;
    std::size_t row = 0;
    std::size_t column = 0;
    while (row < rows || column < columns) {
        if (row < rows && column < columns &&
            withoutTrailingBlanks(expected[row].text) == withoutTrailingBlanks(actual[column])) {
            place(expected[row].line);
            lastLine = expected[row].line;
            ++row;
            ++column;
        } else if (column < columns && (row == rows || common[row][column + 1] >= common[row + 1][column])) {
            // A tie takes the actual line first, so a changed line is reported as unexpected and
            // then missing, both at the same line.
            differences.push_back({Difference::Kind::Unexpected, 0, actual[column]});
            ++column;
        } else {
            place(expected[row].line);
            differences.push_back({Difference::Kind::Missing, expected[row].line, expected[row].text});
            // The missing line already has its number; skipping it keeps a later place() from
            // overwriting it.
            waiting = differences.size();
            lastLine = expected[row].line;
            ++row;
        }
    }
    place(lastLine + 1);
}

} // namespace

std::vector<Difference> compareExpectations(const std::vector<RecordedBlock>& blocks) {
    std::vector<Difference> differences;
    for (const auto& block : blocks) {
        compareBlock(block, differences);
    }
    return differences;
}

std::string describe(const std::string& sourceName, const Difference& difference) {
    const char* kind = difference.kind == Difference::Kind::Missing ? "missing: " : "unexpected: ";
    return sourceName + ':' + std::to_string(difference.line) + ": " + kind + difference.text;
}

std::string describeMatch(const std::string& sourceName, const std::vector<RecordedBlock>& blocks) {
    std::size_t commands = 0;
    std::size_t lines = 0;
    for (const auto& block : blocks) {
        commands += block.line > 0 ? 1 : 0;
        lines += block.expected.size();
    }
    return sourceName + ": " + std::to_string(commands) + " commands, " + std::to_string(lines) +
           " lines match";
}

} // namespace tarn::sim
