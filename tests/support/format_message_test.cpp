// formatMessage: the one-argument formatter of assertion texts, and its fallback text.
#include <tarnlang_trace.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::lang::testing {
namespace {

// One text stands for every kind of failure, so the tests below can tell that a format was refused
// but not why.
const std::string fallback =
    "<malformed format string, incorrect number of arguments or msg doesn't fit in buffer>";

TEST(FormatMessage, FillsInTheOneCStringArgument) {
    EXPECT_EQ(formatMessage("Conversion from %s not found: [index != mConversion.end()]", "13"),
              "Conversion from 13 not found: [index != mConversion.end()]");
    // Width and precision work as in printf: 5 pads "ab" with three spaces on the left, -4 with
    // two on the right, and .2 cuts "abc" to "ab". The doubled percent sign takes no argument.
    EXPECT_EQ(formatMessage("[%5s]", "ab"), "[   ab]");
    EXPECT_EQ(formatMessage("[%-4s]", "ab"), "[ab  ]");
    EXPECT_EQ(formatMessage("100%% of %.2s", "abc"), "100% of ab");
}

TEST(FormatMessage, ReturnsAResultOf8191CharactersAndTheFallbackFrom8192On) {
    struct Case {
        std::size_t prefix;
        std::size_t argument;
        bool fits;
    };
    // Prefix and argument count together: 100 + 8091 gives 8191 and fits, while 8000 + 192 gives
    // 8192 and does not, though neither part is too long alone.
    for (const Case& sizes : std::vector<Case>{
             {0, 8191, true}, {100, 8091, true}, {0, 8192, false}, {8000, 192, false}, {0, 20000, false}}) {
        const std::string format = std::string(sizes.prefix, 'p') + "%s";
        const std::string argument(sizes.argument, 'a');
        const std::string expected = sizes.fits ? std::string(sizes.prefix, 'p') + argument : fallback;
        EXPECT_EQ(formatMessage(format, argument.c_str()), expected)
            << "prefix " << sizes.prefix << ", argument " << sizes.argument;
    }
}

TEST(FormatMessage, GivesTheFallbackForAFormatThatDoesNotTakeOneCString) {
    // Among these, "%*s" and "%.*s" would take an int besides the string, and "%ls" a wide string.
    for (const char* format :
         {"%d", "%s and %s", "no conversion", "trailing %", "%ls", "%*s", "%.*s", "%y", "%5", "% b"}) {
        EXPECT_EQ(formatMessage(format, "x"), fallback) << format;
    }
    // A null pointer for %s is undefined behaviour in printf, so it has to be caught before
    // formatting.
    EXPECT_EQ(formatMessage("%s", nullptr), fallback);
}

} // namespace
} // namespace tarn::lang::testing
