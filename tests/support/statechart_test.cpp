// The logged state machine base and discardal, on the small chart of test_chart.h.
#include "test_chart.h"
#include "trace_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarn::lang::testing {
namespace {

using namespace chart;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The machine is built but not initiated, so that a test can also deliver an event before any
// state is active. Members are destroyed in reverse order: the capture goes first and detaches its
// sink, then the machine, then the fixture's hold on the owner.
class LoggedStateMachine : public ::testing::Test {
protected:
    std::shared_ptr<Recorder> mOwner = std::make_shared<Recorder>();
    TestMachine mMachine{mOwner, true};
    // Level 3 carries the line before an event and level 2 the line after it, so both have to be
    // enabled.
    TraceCapture mCapture{"2,3"};

    std::vector<std::string> lines() const { return mCapture.messages(); }
};

TEST_F(LoggedStateMachine, TracesTheEventWithTheStatesBeforeAndAfterFromStateLogging) {
    // Entering the initial state writes no line: the capture is already active here, yet the two
    // lines expected below both come from process_event.
    mMachine.initiate();

    mMachine.process_event(EvStay());

    EXPECT_THAT(lines(),
                ElementsAre("Test Machine: Processing event [EvStay] current state [ 1: {Container::Idle} ]",
                            "Test Machine: Event processed [EvStay] new state [ 1: {Container::Idle} ]"));
    const auto records = mCapture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 3);
    EXPECT_EQ(records[1].level, 2);
    for (const fen::rask::Record& record : records) {
        // Both records name the free function stateLogging and its header as their origin, not the
        // machine's process_event.
        EXPECT_EQ(record.function, "tarn::lang::stateLogging");
        EXPECT_TRUE(endsWith(record.file, "tarnlang_statechart.h")) << record.file;
        EXPECT_EQ(record.component, "DALT_MIREL2");
    }
    EXPECT_THAT(mOwner->recorded(), ElementsAre("stay"));
}

TEST_F(LoggedStateMachine, WritesEachLineOnlyAtItsLevelAskingOncePerLine) {
    struct Case {
        std::string levels;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"3", {"Test Machine: Processing event [EvStay] current state [ 1: {Container::Idle} ]"}},
        {"2", {"Test Machine: Event processed [EvStay] new state [ 1: {Container::Idle} ]"}},
        {"none", {}},
    };
    mMachine.initiate();
    for (const Case& levelCase : cases) {
        // This capture takes over the sink and levels from the fixture's and sets the call counts
        // back to zero, so the counts below belong to one event. When it goes, all levels are off,
        // and each round therefore needs a capture of its own.
        const TraceCapture capture(levelCase.levels);

        mMachine.process_event(EvStay());

        EXPECT_EQ(capture.messages(), levelCase.lines) << "levels " << levelCase.levels;
        const auto counts = fen::rask::callCounts();
        // The level is asked once for each of the two lines, whether or not it is enabled; the
        // message and log calls follow only for a line that is written. With level 3 alone that
        // makes two questions, one message and one log call.
        EXPECT_EQ(counts.traceEnabled, 2) << "levels " << levelCase.levels;
        EXPECT_EQ(counts.traceMessage, static_cast<long>(levelCase.lines.size()));
        EXPECT_EQ(counts.traceLog, static_cast<long>(levelCase.lines.size()));
    }
}

TEST_F(LoggedStateMachine, ShowsTheStateReachedAfterPostedEventsInOneProcessedLine) {
    mMachine.initiate();

    // Idle's reaction posts iEvNext, and process_event works off posted events before it returns.
    // The change to Busy therefore falls between the two lines, and iEvNext gets no lines of its
    // own.
    mMachine.process_event(EvPost());

    EXPECT_THAT(lines(),
                ElementsAre("Test Machine: Processing event [EvPost] current state [ 1: {Container::Idle} ]",
                            "Test Machine: Event processed [EvPost] new state [ 1: {Container::Busy} ]"));
}

TEST_F(LoggedStateMachine, ShowsAnOuterStateAloneAndNumbersOrthogonalStates) {
    mMachine.initiate();
    mMachine.process_event(EvStop());
    // A second machine is needed because Stopped has no reactions: EvSplit sent to the first one
    // would go unconsumed. Both write to the same capture, so their lines follow each other.
    TestMachine split(mOwner, true);
    split.initiate();
    split.process_event(EvSplit());

    EXPECT_THAT(
        lines(),
        ElementsAre(
            "Test Machine: Processing event [EvStop] current state [ 1: {Container::Idle} ]",
            "Test Machine: Event processed [EvStop] new state [ 1: {Stopped} ]",
            "Test Machine: Processing event [EvSplit] current state [ 1: {Container::Idle} ]",
            "Test Machine: Event processed [EvSplit] new state [ 1: {Split::Left} 2: {Split::Right} ]"));
}

TEST_F(LoggedStateMachine, ReportsAnEventBeforeInitiateAsUnconsumedWithAnEmptyStateList) {
    // Without initiate() no state is active, so nothing can react and the owner hears nothing. The
    // empty list is written "[ ]" in three of the lines but "[]" in the one starting "Current
    // state"; the difference is part of the expected text.
    mMachine.process_event(EvStay());

    EXPECT_THAT(lines(), ElementsAre("Test Machine: Processing event [EvStay] current state [ ]",
                                     "Test Machine: unconsumed event [EvStay] in state [ ]",
                                     "Test Machine: Current state []",
                                     "Test Machine: Event processed [EvStay] new state [ ]"));
    EXPECT_THAT(mOwner->recorded(), IsEmpty());
}

TEST_F(LoggedStateMachine, DiscardsAListedEventWithOneLineNamingTheFullTypes) {
    mMachine.initiate();

    mMachine.process_event(EvIgnore());

    EXPECT_THAT(
        lines(),
        ElementsAre("Test Machine: Processing event [EvIgnore] current state [ 1: {Container::Idle} ]",
                    "Discarded event tarn::lang::testing::chart::EvIgnore in state "
                    "tarn::lang::testing::chart::Idle",
                    "Test Machine: Event processed [EvIgnore] new state [ 1: {Container::Idle} ]"));
    // Index 1 is the line between the two of stateLogging; at() throws if it is missing, where
    // operator[] would be undefined.
    const fen::rask::Record discarded = mCapture.records().at(1);
    EXPECT_EQ(discarded.level, 2);
    EXPECT_EQ(discarded.component, "DALT_MIREL2");
    EXPECT_TRUE(endsWith(discarded.file, "tarnlang_statechart_discardal.h")) << discarded.file;
    EXPECT_NE(discarded.function.find("tarn::lang::discardal<Event>::react"), std::string::npos);
    EXPECT_NE(discarded.function.find("Event = tarn::lang::testing::chart::EvIgnore"), std::string::npos)
        << discarded.function;
    EXPECT_THAT(mOwner->recorded(), IsEmpty());
}

TEST_F(LoggedStateMachine, ReportsAnEventThatNoStateHandlesAndChangesNothing) {
    mMachine.initiate();

    // No state lists EvUnknown, which sets it apart from EvIgnore: a discarded event leaves one
    // line of its own, an unconsumed one leaves two.
    mMachine.process_event(EvUnknown());

    EXPECT_THAT(
        lines(),
        ElementsAre("Test Machine: Processing event [EvUnknown] current state [ 1: {Container::Idle} ]",
                    "Test Machine: unconsumed event [EvUnknown] in state [ 1: {Container::Idle} ]",
                    "Test Machine: Current state [1: {Container::Idle} ]",
                    "Test Machine: Event processed [EvUnknown] new state [ 1: {Container::Idle} ]"));
    EXPECT_THAT(mOwner->recorded(), IsEmpty());
}

TEST_F(LoggedStateMachine, HoldsItsLockForTheWholeOfProcessEvent) {
    mMachine.initiate();
    std::thread waiting([this] { mMachine.process_event(EvWait()); });
    // Once this returns, the first thread is inside Idle's reaction and so in the middle of
    // process_event. Waiting at the gate releases the Recorder's own mutex, so it is the machine's
    // lock that has to hold the second thread back.
    mOwner->waitUntilAtGate();

    std::atomic<bool> secondStarted{false};
    std::thread second([this, &secondStarted] {
        secondStarted = true;
        mMachine.process_event(EvStay());
    });
    // The flag shows that the second thread runs, not that it has reached the lock; the pause
    // after the loop covers that gap.
    while (!secondStarted) {
        std::this_thread::yield();
    }
    // Gives the second delivery the chance to overtake, which the lock must deny it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The gate has to open before the joins, or the first thread would never finish. Both joins
    // come before the lines are read, so that all four are there.
    mOwner->openGate();
    waiting.join();
    second.join();

    EXPECT_THAT(lines(),
                ElementsAre("Test Machine: Processing event [EvWait] current state [ 1: {Container::Idle} ]",
                            "Test Machine: Event processed [EvWait] new state [ 1: {Container::Idle} ]",
                            "Test Machine: Processing event [EvStay] current state [ 1: {Container::Idle} ]",
                            "Test Machine: Event processed [EvStay] new state [ 1: {Container::Idle} ]"));
    EXPECT_THAT(mOwner->recorded(), ElementsAre("waited", "stay"));
}

TEST_F(LoggedStateMachine, LeavesOnAReactionsExceptionWithoutTheProcessedLineAndReleasesTheLock) {
    mMachine.initiate();

    EXPECT_THROW(mMachine.process_event(EvThrow()), std::runtime_error);
    // Another thread delivers the next event because a lock left held would block it and the join
    // would hang; on the same thread a recursive lock could be taken again and hide the mistake.
    std::thread([this] { mMachine.process_event(EvUnknown()); }).join();

    const std::vector<std::string> written = lines();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0], "Test Machine: Processing event [EvThrow] current state [ 1: {Container::Idle} ]");
    // The second line already belongs to EvUnknown, which shows that EvThrow got no processed
    // line. Only its beginning is compared, so the state after the exception is left open.
    EXPECT_EQ(written[1].rfind("Test Machine: Processing event [EvUnknown]", 0), 0u) << written[1];
}

TEST(StateMachineOwner, IsReportedGoneUnlessTheMachineKeepsItAlive) {
    for (const bool keepAlive : {false, true}) {
        auto owner = std::make_shared<Recorder>();
        const Recorder* const ownerAddress = owner.get();
        TestMachine machine(owner, keepAlive);
        // From here the machine alone can keep the owner alive. The raw address taken above is
        // only compared, never followed.
        owner.reset();

        const Recorder* reached = nullptr;
        // The assignment happens only if getOwner() returns; when it reports, the trap's exception
        // skips it and the pointer stays null.
        const AssertionReport report = failedAssertion([&] { reached = machine.getOwner().get(); });

        if (keepAlive) {
            EXPECT_EQ(reached, ownerAddress);
            EXPECT_TRUE(report.message.empty());
            continue;
        }
        EXPECT_EQ(reached, nullptr);
        EXPECT_EQ(report.message, "statemachine owner no longer alive!: [owner!=nullptr]");
        EXPECT_EQ(report.component, "DALT_MIREL2");
        EXPECT_TRUE(endsWith(report.file, "tarnlang_statechart.h")) << report.file;
        EXPECT_NE(report.function.find("getOwner"), std::string::npos) << report.function;
    }
}

} // namespace
} // namespace tarn::lang::testing
