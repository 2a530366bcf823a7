// The chart's own trace lines: Container's reactions at level 2, with the converter's name of a
// system state or, for a value without a name, its number.
#include "chart_fixture.h"

#include <records.h>
#include <tarn/lang/Assertion.h>
#include <tarnlang_trace_reading.h>

#include <algorithm>
#include <stdexcept>

namespace tarn::dvcprx::dalt_mirel::test {
namespace {

using namespace ownerCall;

// Reads the records written while the fixture's machine handles events and checks their text,
// level and origin, together with owner calls that must stay the same whether or not the lines are
// written. The assertion handler is shared beyond a single test, so it is replaced after the base
// has set up and put back before the base tears down.
class Trace : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        // A failed conversion becomes a test failure instead of ending the process.
        mPreviousHandler = tarn::lang::Assertion::setHandler(
            [](const tarn::lang::AssertionReport& report) { throw std::logic_error(report.message); });
    }

    void TearDown() override {
        tarn::lang::Assertion::setHandler(mPreviousHandler);
        ChartTest::TearDown();
    }

    // What setHandler() returned in SetUp; without it later tests would keep the throwing handler.
    tarn::lang::AssertionHandler mPreviousHandler;
};

TEST_F(Trace, ContainerLineCarriesLevelComponentFunctionAndFile) {
    send(EvErrorAdded());

    const auto record = std::find_if(mRecords.begin(), mRecords.end(),
                                     [](const fen::rask::Record& r) { return r.function == containerReact; });
    // Ends the test here if no line came from Container, as the end iterator must not be
    // dereferenced below.
    ASSERT_NE(record, mRecords.end());
    EXPECT_FALSE(record->fatal);
    EXPECT_EQ(record->level, 2);
    EXPECT_EQ(record->component, "DALT_MIREL2");
    EXPECT_EQ(record->message, lang::textOf(records::errorAdded, 1));
    const std::string file = record->file;
    // Only the end of the path is compared, since the directories before it depend on the build.
    EXPECT_EQ(file.substr(file.size() - std::string("errorstate.cpp").size()), "errorstate.cpp") << file;
}

TEST_F(Trace, StateLinesGiveTheNameOrForAnUnnamedValueTheNumber) {
    struct Case {
        SystemState state;
        std::string text;
    };
    // 13 and -1 stand for values without a name, one above zero and one below, whose lines must
    // show the number.
    const std::vector<Case> cases{
        {SystemStateDialogTurnEngineOn, "SystemStateDialogTurnEngineOn"},
        {SystemStateStandby, "SystemStateStandby"},
        {SystemStateService, "SystemStateService"},
        {static_cast<SystemState>(13), "13"},
        {static_cast<SystemState>(-1), "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One machine serves all the cases, so the lines and calls of the case before must go
        // first.
        mRecords.clear();
        takeCalls();

        send(EvRequestSystemState(c.state));
        send(EvNotifySystemState(c.state));

        EXPECT_EQ(messagesOf(containerReact), (Messages{lang::textOf(records::stateRequested, c.text),
                                                        lang::textOf(records::stateNotified, c.text)}));
        EXPECT_EQ(takeCalls(), (Calls{requestSystemState(c.state), notifySystemState(c.state)}));
    }
}

TEST_F(Trace, WithLevelTwoOffReactionsRunWithoutTheirLines) {
    fen::rask::setLevels("3");

    send(EvRequestSystemState(static_cast<SystemState>(13)));
    send(EvErrorAdded());

    EXPECT_EQ(messagesOf(containerReact), Messages{});
    // One such line for each of the two events sent, which shows that only the lower level was
    // switched off.
    EXPECT_EQ(messagesContaining(lang::processingEventText.opening).size(), 2U) << "level 3 is written";
    EXPECT_EQ(takeCalls(), (Calls{requestSystemState(static_cast<SystemState>(13)),
                                  requestSystemState(SystemStateService), prepareForOff()}));
    EXPECT_EQ(container()->nErrors, 1);
}

TEST_F(Trace, MachineLinesCarryTheMachineName) {
    send(EvStop());

    const Messages processed = messagesContaining(lang::eventProcessedText.opening);
    ASSERT_EQ(processed.size(), 1U);
    // rfind() with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(processed.front().rfind("DALT ErrorHandlerStateMachine: ", 0), 0U) << processed.front();
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::test
