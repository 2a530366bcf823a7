// The observers turn what the stand-ins report into output lines; an assertion report is
// recorded before the run is ended.
#include <StandInObservers.h>

#include <fen_rask.h>
#include <tarn/iface/welt/WeltHost.h>
#include <tarn/lang/Assertion.h>

#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

// Thrown from the end-of-run callback to get control out of Assertion::fatal. Being a type of its
// own, it lets EXPECT_THROW tell this exit from any other exception.
struct RunEnded {};

TEST(StandInObserversTest, AssertionIsRecordedThenEndsTheRun) {
    Recorder recorder(nullptr);
    bool ended = false;
    const StandInObservers observers(recorder, false, [&ended] {
        // Set before the throw, since nothing after the throw runs; the flag shows that the
        // callback itself was reached.
        ended = true;
        throw RunEnded{};
    });

    EXPECT_THROW(
        lang::Assertion::fatal("DALT_MIREL2", "conv.h", "convert", 12, "Conversion from 13 not found"),
        RunEnded);

    EXPECT_TRUE(ended);
    // Of the arguments given to fatal, only the message text reaches the line; the component,
    // file, function and position do not.
    EXPECT_EQ(recorder.blocks().back().actual,
              std::vector<std::string>{"! assertion Conversion from 13 not found"});
}

TEST(StandInObserversTest, FatalRecordsAreWrittenWhateverTheLevels) {
    Recorder recorder(nullptr);
    // The callback does nothing here, so the check below rests on the recorded line alone.
    const StandInObservers observers(recorder, false, [] {});

    rask_sds_log("errorhandler.cpp", 3, "f", "DALT_MIREL2", rask_sds_fatal(1, 11504, "mClient not set"));

    EXPECT_EQ(recorder.blocks().back().actual, std::vector<std::string>{"! fatal mClient not set"});
}

// Subscribing takes a client object, but the expected lines come from the observers, so both
// callbacks can stay empty.
struct SilentErrorClient : iface::welt::IErrorClient {
    void errorsChanged(const std::vector<iface::welt::Error>&) override {}
    void serviceNotification(std::int32_t) override {}
};

// After a reconnect a set has two subscribers of the same name; each report line says which one
// it went to, so that two equal lists are told apart.
TEST(StandInObserversTest, ReportLinesNameTheSubscriberOnceASetHasSeveral) {
    namespace welt = iface::welt;
    // The error sets are reached through free functions and static calls rather than an object of
    // this test, so they are reset at both ends to keep other tests' subscribers out of the
    // numbering.
    welt::reset();
    Recorder recorder(nullptr);
    const StandInObservers observers(recorder, false, [] {});
    const auto primary = welt::IWelt::Connect()->openErrorSet("DaltErrorHandler");
    const auto secondary = welt::IWelt::Connect()->openSecondaryErrorSet("DaltErrorHandler");
    welt::Error error;
    // This type is the 2 that ends the last three expected lines; the reports made on subscribing
    // carry an empty list and end without a number.
    error.setType(static_cast<welt::ErrorType>(2));

    primary->subscribe("DaltErrorHandler", std::make_shared<SilentErrorClient>());
    secondary->subscribe("DaltErrorHandler", std::make_shared<SilentErrorClient>());
    // Makes two subscribers on the primary set, so from here on its reports are numbered: this one
    // goes to primary[2], while the first subscriber's earlier report had no number.
    primary->subscribe("DaltErrorHandler", std::make_shared<SilentErrorClient>());
    // One change gives two lines, primary[1] then primary[2], in the order of subscription. The
    // secondary set still has one subscriber, so its line stays unnumbered.
    welt::setErrors(welt::SetId::Primary, {error});
    welt::setErrors(welt::SetId::Secondary, {error});
    welt::reset();

    EXPECT_EQ(recorder.blocks().back().actual,
              (std::vector<std::string>{"< welt openErrorSet DaltErrorHandler",
                                        "< welt openSecondaryErrorSet DaltErrorHandler",
                                        "< primary subscribe DaltErrorHandler", "= primary errorsChanged",
                                        "< secondary subscribe DaltErrorHandler", "= secondary errorsChanged",
                                        "< primary subscribe DaltErrorHandler", "= primary[2] errorsChanged",
                                        "= primary[1] errorsChanged 2", "= primary[2] errorsChanged 2",
                                        "= secondary errorsChanged 2"}));
}

} // namespace
} // namespace tarn::sim
