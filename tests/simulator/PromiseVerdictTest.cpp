// A run's promises judged as the transcript's header has them.
#include <PromiseVerdict.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarn::sim {
namespace {

using promises::Breach;
using promises::Promise;

// The header ends at the first command, so the same comment after "> init" declares nothing. Blank
// lines, other comments, "\r\n" and a missing final line end are all accepted.
TEST(DeclaredBrokenPromiseTest, IsReadFromTheHeaderOnly) {
    EXPECT_EQ(declaredBrokenPromise("# breaks promise 3\n> init\n"), 3);
    EXPECT_EQ(declaredBrokenPromise("# A theme.\r\n\r\n# breaks promise 6\r\n> init\r\n"), 6);
    EXPECT_EQ(declaredBrokenPromise("# breaks promise 4"), 4);
    EXPECT_FALSE(declaredBrokenPromise("> init\n# breaks promise 3\n"));
    // A number past the accepted promises, or extra words before or after the phrase, leaves the
    // run undeclared.
    EXPECT_FALSE(declaredBrokenPromise("# breaks promise 7\n"));
    EXPECT_FALSE(declaredBrokenPromise("# breaks promise 3, perhaps\n"));
    EXPECT_FALSE(declaredBrokenPromise("# it breaks promise 3\n"));
}

struct VerdictCase {
    const char* name;
    std::optional<int> declared;
    std::optional<Promise> broken; // none: no breach; a breach without a promise is unreadable
    // Needed beside broken, which is empty both for "all kept" and for "unreadable call".
    bool breach;
    bool kept;
    const char* says; // part of the report or the note
};

class JudgePromisesTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(JudgePromisesTest, HoldsTheRunToItsHeader) {
    const VerdictCase& c = GetParam();
    std::optional<Breach> breach;
    if (c.breach) {
        // The step index counts from zero, so 4 is reported as "step 5"; 12 is the transcript
        // line, as in "t.txt:12".
        breach = Breach{c.broken, 4, 12, "> press", "two answers"};
    }
    const PromiseVerdict verdict = judgePromises("t.txt", c.declared, breach, 9);
    EXPECT_EQ(verdict.kept, c.kept) << c.name;
    // A kept verdict explains itself in its note, any other in its report, so only that text is
    // searched.
    EXPECT_NE((verdict.kept ? verdict.note : verdict.report).find(c.says), std::string::npos)
        << c.name << ": " << verdict.report << verdict.note;
}

// A declaration excuses only a breach of that same promise: declaring 5 does not cover an
// unreadable call, and declaring 3 fails when nothing breaks.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, JudgePromisesTest,
    ::testing::Values(
        VerdictCase{"all kept", std::nullopt, std::nullopt, false, true,
                    "t.txt: 9 steps, every promise holds"},
        VerdictCase{"broken, undeclared", std::nullopt, Promise::Softswitch, true, false,
                    "t.txt:12: promise 5 (soft switch) broken after step 5"},
        VerdictCase{"broken as declared", 5, Promise::Softswitch, true, true,
                    "breaks promise 5 as its header says"},
        VerdictCase{"another broken", 3, Promise::Softswitch, true, false,
                    "promise 5 (soft switch) broken after step 5, > press: two answers (its header says it "
                    "breaks promise 3)"},
        VerdictCase{"declared, all kept", 3, std::nullopt, false, false,
                    "its header says it breaks promise 3, but every promise holds"},
        VerdictCase{"unreadable call", 5, std::nullopt, true, false,
                    "t.txt:12: step 5, > press: two answers"}),
    [](const ::testing::TestParamInfo<VerdictCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            // GoogleTest allows only letters, digits and underscores here, so "broken, undeclared"
            // becomes "broken__undeclared". A case name with other punctuation needs it replaced
            // too.
            c = (c == ' ' || c == ',') ? '_' : c;
        }
        return name;
    });

} // namespace
} // namespace tarn::sim
