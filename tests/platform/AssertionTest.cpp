// The assertion service: the installed handler gets the report; the process ends regardless.
#include <tarn/lang/Assertion.h>

#include <gtest/gtest.h>

namespace tarn::lang {
namespace {

// Throwing carries the report out of Assertion::fatal() to the test, before fatal() gets to end
// the process.
[[noreturn]] void throwReport(const AssertionReport& report) {
    throw report;
}

class AssertionTest : public ::testing::Test {
protected:
    // The handler is installed through a static call and would otherwise stay in place for later
    // tests.
    void TearDown() override { Assertion::setHandler({}); }
};

TEST_F(AssertionTest, AnInstalledHandlerReceivesTheWholeReport) {
    Assertion::setHandler(throwReport);
    try {
        Assertion::fatal("DALT_MIREL2", "convert.h", "tarn::lang::Converter::convert", 31,
                         "Conversion failed");
    } catch (const AssertionReport& report) {
        EXPECT_EQ(report.component, "DALT_MIREL2");
        EXPECT_EQ(report.file, "convert.h");
        EXPECT_EQ(report.function, "tarn::lang::Converter::convert");
        EXPECT_EQ(report.line, 31);
        EXPECT_EQ(report.message, "Conversion failed");
    }
}

TEST_F(AssertionTest, SetHandlerHandsBackTheHandlerItReplaces) {
    // Each call tests the handler that was there before it: none at first, then throwReport, then
    // the empty one set by the second call.
    EXPECT_FALSE(Assertion::setHandler(throwReport));
    EXPECT_TRUE(Assertion::setHandler({}));
    EXPECT_FALSE(Assertion::setHandler({}));
}

TEST_F(AssertionTest, WithoutAHandlerOrWhenTheHandlerReturnsTheReportIsWrittenAndTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pipes and dots are escaped because the expected text is a regular expression, in which a
    // bare pipe separates alternatives.
    EXPECT_DEATH(Assertion::fatal("COMP", "file.cpp", "function", 3, "broken"),
                 "ASSERTION FAILED \\| COMP \\| file\\.cpp:3 \\| function \\| broken");
    // The handler is installed inside the statement, so it exists in the child process only. It
    // returns normally, and the process must still end.
    EXPECT_DEATH(
        {
            Assertion::setHandler([](const AssertionReport&) {});
            Assertion::fatal("COMP", "file.cpp", "function", 4, "returned");
        },
        "returned");
}

} // namespace
} // namespace tarn::lang
