// A call printed and read back is the same call, for every kind the module makes, so that what
// the simulator prints and what the checker reads cannot drift apart; each goes to its party; a
// line that looks like a call but is none is kept as unread.
#include <CallText.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarn::calls {
namespace {

// The line is used in both directions, as the text expected from lineOf and as the input of
// readLine.
struct Row {
    Outbound call;
    std::string line;
    Party party;
};

// GoogleTest finds this overload through the namespace of Row and uses it to show the parameter,
// so a failing case is named by its line.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.line;
}

class CallTextRoundTrip : public ::testing::TestWithParam<Row> {};

TEST_P(CallTextRoundTrip, PrintsItsLineAndReadsBackAsTheSameCallOfItsParty) {
    const Row& row = GetParam();
    EXPECT_EQ(lineOf(row.call), row.line);
    EXPECT_EQ(partyOf(row.call), row.party);
    // Reading starts from the line written in the table, not from what lineOf returned, so a
    // mistake made alike in printing and reading cannot cancel itself out.
    const std::optional<Outbound> read = readLine(row.line);
    // Ends the test when nothing was read, since the comparison below dereferences the value.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, row.call) << "read back as " << *read;
}

using namespace call;
// Short names for the table below. Its states 12 and 8 are expected by name, while -7 names no
// state and is expected as the bare number. The lowest int is spelt -2147483647 - 1 there because
// 2147483648 does not fit an int.
constexpr Party Host = Party::Host;
constexpr Party Controller = Party::Controller;
constexpr Party ErrorService = Party::ErrorService;
constexpr Party Client = Party::Client;
constexpr Party Module = Party::Module;
const ErrorSet primary = ErrorSet::Primary;
const ErrorSet secondary = ErrorSet::Secondary;

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryKind, CallTextRoundTrip, ::testing::Values(
    Row{confirm(Inbound::Kind::Init), "< host confirmInitModule", Host},
    Row{confirm(Inbound::Kind::Disconnect), "< host confirmDisconnectModule", Host},
    Row{setErrorHandler(), "< connector setErrorHandler", Controller},
    Row{setClient(), "< controller setClient", Controller},
    Row{openErrorSet(primary, "DaltErrorHandler"), "< welt openErrorSet DaltErrorHandler", ErrorService},
    Row{openErrorSet(secondary, "DaltErrorHandler"), "< welt openSecondaryErrorSet DaltErrorHandler", ErrorService},
    Row{subscribe(secondary, "DaltErrorHandler"), "< secondary subscribe DaltErrorHandler", ErrorService},
    Row{requestSystemState(12), "< controller requestSystemState SystemStateService", Controller},
    Row{requestSystemState(-7), "< controller requestSystemState -7", Controller},
    Row{requestEngineReboot(), "< controller requestEngineReboot", Controller},
    Row{prepareForOff(), "< client prepareForOff", Client},
    Row{setErrorPresent(false), "< client setErrorPresent false", Client},
    Row{notifySystemState(8), "< client notifySystemState SystemStateSleep", Client},
    Row{notifyDeviceState(-2147483647 - 1, 2147483647), "< client notifyDeviceState -2147483648 2147483647", Client},
    Row{softswitchUnconsumed(), "< client softswitchUnconsumed", Client},
    Row{addError(primary, 2, "42", "/controller"), "< primary addError type=2 mri=/controller code=42", ErrorService},
    Row{removeErrors(primary, 2, "42"), "< primary removeErrors type=2 code=42", ErrorService},
    Row{removeErrors(secondary, 3), "< secondary removeErrors type=3 code=-", ErrorService},
    Row{report(primary, 0, {}), "= primary errorsChanged", ErrorService},
    Row{report(secondary, 2, {{2, "4711", "/engine/fuser"}, {3, "12", ""}, {5, "", ""}}),
        "= secondary[2] errorsChanged 2:4711:/engine/fuser 3:12 5", ErrorService},
    Row{signalSoftswitchToErrorService(), "< handler signalSoftswitchToErrorService", Module}));
// clang-format on

TEST(CallText, ACallLineThatIsNoKnownCallIsReadAsUnread) {
    // Each line starts like a call and breaks off at a different point: an unknown name, a value
    // that is no bool, an unknown state, missing fields, an unknown error set, an error type that
    // is no number, and a marker with nothing behind it.
    for (const std::string line :
         {"< client hello", "< client setErrorPresent maybe", "< client notifySystemState SystemStateNowhere",
          "< primary addError type=2", "= tertiary errorsChanged", "= primary errorsChanged x:1", "<"}) {
        // An unread line still gives a value, of kind Unread; nullopt is kept for lines that are
        // no calls at all.
        const std::optional<Outbound> read = readLine(line);
        ASSERT_TRUE(read.has_value()) << line;
        EXPECT_TRUE(read->is(Outbound::Kind::Unread)) << line << " read as " << *read;
        EXPECT_EQ(partyOf(*read), Party::Module) << line;
        // The whole line is kept, marker included, so a report can show what could not be read.
        EXPECT_EQ(read->text, line);
    }
}

TEST(CallText, TraceLinesRecordsAndCommandsAreNoCalls) {
    // These begin with other markers than the '<' and '=' of calls, or are empty, and must give
    // nullopt rather than an unread call.
    for (const std::string line :
         {"~ L2 EvErrorAdded [nErrors=1]", "! fatal mClient not set", "> init", ""}) {
        EXPECT_FALSE(readLine(line).has_value()) << line;
    }
}

} // namespace
} // namespace tarn::calls
