// Error-list evaluation: each list is its set's whole content, and the machine hears only when
// the summary over both sets changes.
#include "handler_fixture.h"

#include <future>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using ::testing::ElementsAre;

using Events = std::vector<std::string>;

enum class Set { Primary, Secondary };

// One list handed to the subscriber of one set. It replaces what that set reported before, so an
// empty list means that the set has no errors left.
struct Delivery {
    Set set;
    std::vector<welt::Error> errors;
    Events events; // the events this delivery makes the machine process
};

struct Scenario {
    const char* name;
    std::vector<Delivery> deliveries;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// These constants must stay above the table: objects of one source file are initialised in the
// order of their definition, and the table copies them.
const welt::Error type0 = errorOfType(0);
const welt::Error type1 = errorOfType(1);
const welt::Error type2 = errorOfType(2);
const welt::Error type3 = errorOfType(3);
const Events added = {"EvErrorAdded"};
const Events removed = {"EvErrorRemoved"};

// In RemovedOnlyOnceBothSetsAreClear, for example, the first set's type 2 raises the summary and
// the second set's changes nothing. Emptying the first set still leaves one, so only the fourth
// delivery, which empties the second set, yields EvErrorRemoved.
const Scenario scenarios[] = {
    {"ListsWithoutType2CountNothing",
     {{Set::Primary, {}, {}},
      {Set::Primary, {type0, type1, type3}, {}},
      {Set::Secondary, {type3}, {}},
      {Set::Secondary, {}, {}}}},
    {"SameListDeliveredAgainCountsOnce", {{Set::Primary, {type2}, added}, {Set::Primary, {type2}, {}}}},
    {"Type2BehindOtherTypesCounts", {{Set::Primary, {type3, type0, type2}, added}}},
    {"SecondSetAloneAddsAndRemoves", {{Set::Secondary, {type2}, added}, {Set::Secondary, {type1}, removed}}},
    {"RemovedOnlyOnceBothSetsAreClear",
     {{Set::Primary, {type2}, added},
      {Set::Secondary, {type2}, {}},
      {Set::Primary, {}, {}},
      {Set::Secondary, {}, removed}}},
    {"ThreeErrorsThenOneOfThem",
     {{Set::Primary, {type2, errorOfType(2, "2"), errorOfType(2, "3")}, added}, {Set::Primary, {type2}, {}}}},
};

class ErrorListTest : public HandlerTest {
protected:
    // The registered mock client does not answer prepareForOff. Without a client the handler would
    // answer for itself, and EvPreparedForOff would turn up among the events that the table
    // expects.
    void SetUp() override {
        HandlerTest::SetUp();
        registerAndConnect();
        registerClient();
    }

    // Events the machine processed since the last call.
    Events newEvents() {
        // processedEvents returns everything since the records were last cleared, so the part
        // already seen is skipped: with 1 seen and 2 present, only the second is returned.
        // Clearing the records without resetting mSeenEvents would put the start beyond the end.
        const auto all = processedEvents();
        Events fresh(all.begin() + static_cast<std::ptrdiff_t>(mSeenEvents), all.end());
        mSeenEvents = all.size();
        return fresh;
    }

    std::size_t mSeenEvents = 0;
};

class ErrorListScenario : public ErrorListTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(ErrorListScenario, EachListProcessesTheEventsOfTheSummaryChange) {
    int step = 0;
    for (const auto& delivery : GetParam().deliveries) {
        SCOPED_TRACE("delivery " + std::to_string(++step));
        // deliver returns once the active object is idle, so the events read next belong to this
        // delivery alone.
        deliver(delivery.set == Set::Primary ? mPrimarySubscriber : mSecondarySubscriber, delivery.errors);
        EXPECT_EQ(newEvents(), delivery.events);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorListScenario, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) { return param.param.name; });

// The empty list after the reconnect can yield EvErrorRemoved only if the error counted before the
// disconnect is still remembered.
TEST_F(ErrorListTest, FlagsCarryOverToTheNextConnection) {
    deliver(mPrimarySubscriber, {type2});
    run([this] { mHandler->disconnectHandler(); });
    connectHandler();

    deliver(mPrimarySubscriber, {});

    // The disconnect took the client that was asked to prepare, so the handler answered for it.
    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvPreparedForOff", "EvErrorRemoved"));
}

// The first task holds the active object until the gate opens, so the disconnect and the list
// queue up behind it in a known order. The tasks are posted directly because run would wait for
// idleness, which cannot come while the gate is closed.
TEST_F(ErrorListTest, ListStillQueuedWhenItsSubscriberIsReleasedIsEvaluated) {
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    sharedActiveObject()->post([opened] { opened.wait(); });
    sharedActiveObject()->post([this] { mHandler->disconnectHandler(); });
    mPrimarySubscriber->errorsChanged({type2});
    const std::weak_ptr<welt::IErrorClient> subscriber = mPrimarySubscriber;
    // Gives up the test's own reference; the weak pointer then shows whether anything else still
    // holds the subscriber once the queue has run.
    mPrimarySubscriber.reset();

    gate.set_value();
    settle();

    EXPECT_TRUE(subscriber.expired());
    // The client went with the disconnect, so the handler answers its own prepareForOff.
    EXPECT_THAT(processedEvents(), ElementsAre("EvErrorAdded", "EvPreparedForOff"));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
