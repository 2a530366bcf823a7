// The compiled line pattern against std::regex: for the shapes it takes, the same lines match,
// with the same groups; the shapes it leaves to std::regex are refused.
#include <CompiledPattern.h>

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace tarn::tracelog {
namespace {

// What std::regex_match finds: each group's start and end, or nothing.
std::optional<CompiledPattern::Groups> byRegex(const std::regex& regex, const std::string& line) {
    // Both sides are judged on the whole line: std::regex_match succeeds only if the expression
    // consumes it from end to end.
    std::smatch match;
    if (!std::regex_match(line, match, regex)) {
        return std::nullopt;
    }
    // Entry 0, the whole match, stays {0, 0} because the loop starts at 1. The tests compare the
    // full vectors, so match() has to leave its entry 0 the same way and return as many entries.
    CompiledPattern::Groups groups(match.size(), {0, 0});
    for (std::size_t group = 1; group < match.size(); ++group) {
        const auto start = static_cast<std::size_t>(match.position(group));
        // A group that matched nothing still has a place: for "17:53:19 text" the fraction group
        // is {8, 8}, not {0, 0}.
        groups[group] = {start, start + static_cast<std::size_t>(match.length(group))};
    }
    return groups;
}

TEST(CompiledPatternTest, MatchesAsStdRegexDoes) {
    const struct {
        const char* expression;
        std::vector<std::string> lines;
    } cases[] = {
        {R"((\S+ \S+) (\w+) \[(\w+)\] (.*))",
         {"2026-12-24 09:14:05.120 L2 [DALT_MIREL2] EvErrorAdded [nErrors=1]", "2026-12-24 L2 [X] y",
          "2026-12-24 09:14:05.120 L2 DALT_MIREL2 text", "a b c [d] ", ""}},
        // Greedy and lazy around a separator that the text holds too.
        {R"((.*) \| (.*))", {"a | b | c", "a |b", " | "}},
        {R"((.*?) \| (.*))", {"a | b | c", "x | "}},
        {R"(^(\d{2}):(\d{2}):(?:(\d{2}))[.,]?(\d{0,6}) (.+)$)",
         {"17:53:19.250 text", "17:53:19 text", "17:53:19,1234567 text", "1:53:19 x"}},
        {R"(([^|]*)\|([^|]*)\|(.*))", {"a|b|c|d", "||", "a|b"}},
        {R"(([A-Z_a-z-]+)\s*=\s*(\S*))", {"level = 2", "a-b=", "=2"}},
        {R"((\W+)(\D+)(\s+)(\d*))", {"  ab  12", "!!x 1", "ab"}},
        {R"(x{2,}(y{0,3})\.)", {"xxyy.", "xxxyyyy.", "x.", "xx."}},
        {R"([\]\-]+(a-))", {"]-]a-", "a-"}},
    };
    for (const auto& testCase : cases) {
        const auto compiled = CompiledPattern::compile(testCase.expression);
        // Has to end the test on failure, since compiled is dereferenced below.
        ASSERT_TRUE(compiled) << testCase.expression;
        const std::regex regex(testCase.expression, std::regex::ECMAScript);
        for (const std::string& line : testCase.lines) {
            CompiledPattern::Groups groups;
            const bool matched = compiled->match(line, groups);
            const auto expected = byRegex(regex, line);
            // Fatal as well: once both sides agree, a true matched guarantees that expected holds
            // a value to dereference.
            ASSERT_EQ(matched, expected.has_value()) << testCase.expression << " on '" << line << "'";
            if (matched) {
                // Positions show which separator was chosen. On "a | b | c" the greedy pattern
                // gives {0, 5} and {8, 9}, the lazy one {0, 1} and {4, 9}.
                EXPECT_EQ(groups, *expected) << testCase.expression << " on '" << line << "'";
            }
        }
    }
}

// Patterns drawn from the shapes the engine takes, over a small alphabet, on short lines of the
// same letters: every answer and every group as std::regex gives them.
TEST(CompiledPatternTest, AgreesWithStdRegexOnDrawnPatterns) {
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw other values under another one.
    std::mt19937 draw(20261224);
    // Captures draw by reference so that each pick advances the one generator. The choices must
    // not be empty, or size() - 1 would wrap around.
    const auto pick = [&draw](const std::vector<std::string>& choices) {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(draw)];
    };
    const std::vector<std::string> atoms = {"a",   "b",    " ",    ".",   "\\w", "\\S",
                                            "\\s", "[ab]", "[^a]", "\\|", "|"};
    // The empty string stands twice, so an atom goes unquantified in 2 of 11 picks.
    const std::vector<std::string> quantifiers = {"",   "",   "*",   "+",     "?",   "*?",
                                                  "+?", "??", "{2}", "{1,2}", "{0,}"};
    for (int round = 0; round < 3000; ++round) {
        std::string expression;
        int open = 0;
        const int parts = std::uniform_int_distribution<int>(1, 6)(draw);
        for (int part = 0; part < parts; ++part) {
            // A group opens only right before an atom, so none is empty, and quantifiers follow
            // atoms only, so no group is ever repeated.
            if (draw() % 4 == 0) {
                expression += draw() % 3 == 0 ? "(?:" : "(";
                ++open;
            }
            std::string atom = pick(atoms);
            // A bare '|' would be alternation, which the engine leaves to std::regex.
            expression += atom == "|" ? "\\|" : atom + pick(quantifiers);
            if (open > 0 && draw() % 3 == 0) {
                expression += ')';
                --open;
            }
        }
        // Closes what the draws left open: "(a*(?:b" with open at 2 becomes "(a*(?:b))".
        expression += std::string(static_cast<std::size_t>(open), ')');
        const auto compiled = CompiledPattern::compile(expression);
        ASSERT_TRUE(compiled) << expression;
        const std::regex regex(expression, std::regex::ECMAScript);
        for (int line = 0; line < 20; ++line) {
            std::string text;
            const int length = std::uniform_int_distribution<int>(0, 8)(draw);
            for (int c = 0; c < length; ++c) {
                text += pick({"a", "b", " ", "|"});
            }
            CompiledPattern::Groups groups;
            const bool matched = compiled->match(text, groups);
            const auto expected = byRegex(regex, text);
            ASSERT_EQ(matched, expected.has_value()) << expression << " on '" << text << "'";
            if (matched) {
                ASSERT_EQ(groups, *expected) << expression << " on '" << text << "'";
            }
        }
    }
}

TEST(CompiledPatternTest, LeavesOtherShapesToStdRegex) {
    // Only the refusal is checked. No std::regex is built here, as some of these, such as "(a",
    // are errors for it too.
    for (const char* expression : {R"((a|b) (.*))", R"((ab)+)", R"((\w+)\1)", R"((?=a)a)", R"(\bword)",
                                   R"(\x41)", R"([[:alpha:]]+)", R"((a)", R"(a))", R"(a$b)", R"(*a)"}) {
        EXPECT_FALSE(CompiledPattern::compile(expression)) << expression;
    }
}

TEST(CompiledPatternTest, TriesEachChoiceOnceAtEachPlace) {
    // Nested greedy runs that std::regex's backtracking takes exponential time over.
    const auto compiled = CompiledPattern::compile(R"((a*)(a*)(a*)(a*)(a*)(a*)b)");
    ASSERT_TRUE(compiled);
    CompiledPattern::Groups groups;
    // Without a 'b' every split of the letters among the six runs fails, and there are more than
    // 10^15 of them. An engine that walked through them all would not fail an expectation here but
    // would hang.
    EXPECT_FALSE(compiled->match(std::string(1000, 'a'), groups));
    EXPECT_TRUE(compiled->match(std::string(1000, 'a') + "b", groups));
}

} // namespace
} // namespace tarn::tracelog
