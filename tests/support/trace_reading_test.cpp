// Reading trace texts back by the formats and phrases that write them.
#include <tarnlang_trace_reading.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarn::lang {
namespace {

using ::testing::ElementsAre;
using Fields = std::optional<std::vector<std::string>>;

// One row of the table: a printf-like format, a text, and the fields expected back. nullopt means
// that the text is not of the format, while an engaged but empty vector means that it is, and that
// the format has no fields.
struct FieldsCase {
    const char* format;
    const char* text;
    Fields fields;
};

class ReadFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ReadFieldsTest, GivesTheFieldsOfATextOfTheFormat) {
    // The text goes into the failure message because gtest numbers the rows and gives them no
    // names.
    EXPECT_EQ(readFields(GetParam().format, GetParam().text), GetParam().fields) << GetParam().text;
}

// The whole text has to match: %d takes an optional minus and at least one digit, and nothing may
// follow the format's end. %s may be empty and may hold the character that closes it: in "a]b]"
// the field is "a]b", since only the last ']' uses up the text. %% stands for one literal percent
// sign and gives no field. The empty vector is spelled out because Fields{} would be nullopt.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadFieldsTest,
    ::testing::Values(FieldsCase{"EvErrorAdded [nErrors=%d]", "EvErrorAdded [nErrors=-12]", Fields{{"-12"}}},
                      FieldsCase{"EvErrorAdded [nErrors=%d]", "EvErrorAdded [nErrors=]", std::nullopt},
                      FieldsCase{"EvErrorAdded [nErrors=%d]", "EvErrorAdded [nErrors=-]", std::nullopt},
                      FieldsCase{"EvErrorAdded [nErrors=%d]", "EvErrorAdded [nErrors=1x]", std::nullopt},
                      FieldsCase{"EvErrorAdded [nErrors=%d]", "EvErrorAdded [nErrors=1] and more",
                                 std::nullopt},
                      FieldsCase{"X [state=%s]", "X [state=]", Fields{{""}}},
                      FieldsCase{"X [state=%s]", "X [state=a]b]", Fields{{"a]b"}}},
                      FieldsCase{"X [state=%s]", "X [state=", std::nullopt},
                      FieldsCase{"Discarded event %s in state %s", "Discarded event ns::E in state ns::S",
                                 Fields{{"ns::E", "ns::S"}}},
                      FieldsCase{"%d%% done", "50% done", Fields{{"50"}}},
                      FieldsCase{"initModule", "initModule", Fields{std::vector<std::string>{}}},
                      FieldsCase{"initModule", "initModules", std::nullopt}));

TEST(TextOfTest, FillsEachFieldInTurnAndReadsBack) {
    // There are two names for the two fields; %% takes neither a name nor an argument.
    constexpr TraceLine<2> line{2, "%d%% of %s", {"share", "whole"}};
    EXPECT_EQ(textOf(line, -5, "the set"), "-5% of the set");
    // The number comes back as text: 7 and "it" give "7% of it", which reads back as "7" and "it".
    EXPECT_EQ(readFields(line, textOf(line, 7, std::string("it"))), Fields({"7", "it"}));
}

TEST(ReadEventLineTest, GivesTheEventAndEachStatePath) {
    // The caller names the wording it expects, and each "N: {path}" entry gives its path without
    // number and braces.
    const auto line = readEventLine(eventProcessedText,
                                    "Event processed [EvStop] new state [ 1: {Outer::Inner} 2: {Other} ]");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->event, "EvStop");
    EXPECT_THAT(line->states, ElementsAre("Outer::Inner", "Other"));
    EXPECT_EQ(leafOfPath(line->states.front()), "Inner");
}

TEST(ReadEventLineTest, ReadsAnEmptyStateListAndRefusesABrokenOne) {
    // An empty list is a successful read with no states, which is not the same as a failed read.
    const auto none = readEventLine(processingEventText, "Processing event [EvStop] current state [ ]");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->states.empty());
    // Each text breaks one thing: the brace is not closed, the number is missing, the wording is
    // that of the other event line, or the closing bracket is missing.
    for (const char* broken : {"Processing event [EvStop] current state [ 1: {Outer::Inner ]",
                               "Processing event [EvStop] current state [ {Outer::Inner} ]",
                               "Processing event [EvStop] new state [ 1: {Inner} ]",
                               "Processing event [EvStop] current state [ 1: {Inner} "}) {
        EXPECT_FALSE(readEventLine(processingEventText, broken)) << broken;
    }
    // Here no blank follows the opening bracket, unlike in the event lines. value() throws if
    // nothing was read, which fails the test.
    EXPECT_THAT(readCurrentState("Current state [1: {Stopped} ]").value(), ElementsAre("Stopped"));
}

TEST(ShortOfFullNameTest, DropsNamespacesAndThePlatformsKeyword) {
    // Some compilers put struct or class before a type's name. The last name has the keyword but
    // no namespace, so cutting at the last "::" alone would not do.
    EXPECT_EQ(shortOfFullName("tarn::dvcprx::dalt_mirel::EvStop"), "EvStop");
    EXPECT_EQ(shortOfFullName("struct tarn::dvcprx::dalt_mirel::EvStop"), "EvStop");
    EXPECT_EQ(shortOfFullName("class Stopped"), "Stopped");
}

} // namespace
} // namespace tarn::lang
