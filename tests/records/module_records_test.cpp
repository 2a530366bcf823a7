// Every record in the dictionary of what the module writes, written through the dictionary as the
// module writes it and read back by each tool that reads the module's output: the trace reader's
// line recogniser, the simulator's notes and the checker's chart rules. A record that a reader
// cannot follow fails here, named by its dictionary entry.
#include <ChartRules.h>
#include <ModuleLine.h>
#include <TraceNote.h>
#include <records.h>
#include <trace_capture.h>

#include <tarnlang_statechart.h>
#include <tarnlang_trace_line.h>
#include <tarnlang_type_names.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace tarn::dvcprx::dalt_mirel::records {
namespace {

using tracelog::ModuleLine;
using Kind = ModuleLine::Kind;

constexpr char machineName[] = "DALT ErrorHandlerStateMachine";

// Writes records through the trace library and reads the last one back.
class ModuleRecordsReadBack : public ::testing::Test {
protected:
    // Gives an empty string when nothing has been captured, so the comparison that follows fails
    // instead of back() being called on an empty vector. Only the newest message is looked at, so
    // each read has to follow its write before another line is traced.
    std::string lastText() const {
        const auto messages = mCapture.messages();
        return messages.empty() ? std::string() : messages.back();
    }

    // Only the text is filled in, so the recogniser has to tell the kind from the words alone; the
    // level the line was written at plays no part. The fatal mark stays at its default, which is
    // why the fatal records are tested with a record built by hand.
    ModuleLine lastRecognised() const {
        tracelog::LogRecord record;
        record.text = lastText();
        return tracelog::recognise(record);
    }

    // A machine line as the base writes it: through stateLogging, from the base's phrases.
    void writeEventLine(const lang::EventLineText& text, std::string_view event, const std::string& states) {
        // The phrases do not contain the last bracket, so it is added here. For
        // eventProcessedText, EvStop and the leaf Stopped the pieces join to "Event processed
        // [EvStop] new state [ 1: {Container::Stopped} ]", where the space before the closing
        // bracket comes from the state list.
        lang::stateLogging(machineName, text.opening + std::string(event) + text.middle + states + "]",
                           lang::machineLevel);
    }

    // The test framework builds a new fixture for each test, so a test never reads messages
    // collected by the capture of another.
    lang::testing::TraceCapture mCapture{"1,2,3"};
};

// "1: {Container::Leaf} " for a leaf; the readers look at the innermost state.
std::string stateList(std::string_view leaf) {
    // The leaf is not checked against the chart, which lets a test pass a state that does not
    // exist. The container stands in front so that the readers have to drop it: the tests expect
    // the bare leaf back.
    return std::string("1") + lang::stateListOpening + std::string(nameOf<Container>) +
           lang::statePathSeparator + std::string(leaf) + lang::stateListClosing;
}

// These records have no fields, so the format is also the finished text, and the same string is
// expected as the recognised name and as the simulator's short note.
TEST_F(ModuleRecordsReadBack, LifecycleStepsAreReadAsSteps) {
    for (const auto* step : lifecycleSteps) {
        TARN_TRACE_LINE(*step);
        const ModuleLine read = lastRecognised();
        EXPECT_EQ(read.kind, Kind::Lifecycle) << step->format;
        EXPECT_EQ(read.name, step->format);
        EXPECT_EQ(sim::shortTraceNote(lastText()), step->format);
    }
}

TEST_F(ModuleRecordsReadBack, ReactionLinesGiveTheirEventAndTheirField) {
    for (const ReactionLine& reaction : reactionLines) {
        // The record's first field decides the argument type: a count is formatted with %d and
        // needs an int, a state with %s and needs a string. Going through string_view compares the
        // characters of the field name.
        const bool counted = std::string_view(reaction.line->fields[0]) == nErrorsField;
        if (counted) {
            // The smallest 32-bit int, to show that the sign and all ten digits survive being
            // written and read. It is spelled as a subtraction because 2147483648 does not fit an
            // int, so its negation would have a wider type than %d takes.
            TARN_TRACE_LINE(*reaction.line, -2147483647 - 1);
        } else {
            TARN_TRACE_LINE(*reaction.line, "SystemStateService");
        }
        const ModuleLine read = lastRecognised();
        EXPECT_EQ(read.kind, Kind::Reaction) << reaction.line->format;
        EXPECT_EQ(read.name, reaction.event) << reaction.line->format;
        if (counted) {
            EXPECT_EQ(read.nErrors, -2147483647 - 1) << reaction.line->format;
        } else {
            EXPECT_EQ(read.state, "SystemStateService") << reaction.line->format;
        }
        // Searching backwards from position 0 can match only at the very start, so this asks that
        // the note begins with the event name and leaves the rest of the note open.
        EXPECT_EQ(sim::shortTraceNote(lastText()).rfind(std::string(reaction.event), 0), 0U)
            << reaction.line->format;
    }
}

TEST_F(ModuleRecordsReadBack, TheHandlersRequestsAreReadAsRequests) {
    // The recogniser keeps the state's full name, while the simulator's note shortens it:
    // "SystemStateReboot" is read as the state but shown as "Reboot".
    TARN_TRACE_LINE(systemStateRequest, "SystemStateReboot");
    EXPECT_EQ(lastRecognised().kind, Kind::Request);
    EXPECT_EQ(lastRecognised().state, "SystemStateReboot");
    EXPECT_EQ(sim::shortTraceNote(lastText()), "requestSystemState Reboot");
    TARN_TRACE_LINE(engineRebootRequest);
    EXPECT_EQ(lastRecognised().kind, Kind::EngineReboot);
}

// Each event the chart has, in each of its states, on each of the machine's event lines.
TEST_F(ModuleRecordsReadBack, EveryEventInEveryStateIsReadFromTheMachinesLines) {
    struct Line {
        const lang::EventLineText& text;
        Kind kind;
    };
    for (const Line& line :
         {Line{lang::processingEventText, Kind::Processing}, Line{lang::eventProcessedText, Kind::Processed},
          Line{lang::unconsumedEventText, Kind::Unconsumed}}) {
        for (const std::string_view event : eventNames) {
            for (const std::string_view leaf : leafStateNames) {
                writeEventLine(line.text, event, stateList(leaf));
                const ModuleLine read = lastRecognised();
                EXPECT_EQ(read.kind, line.kind) << lastText();
                EXPECT_EQ(read.name, event) << lastText();
                EXPECT_EQ(read.states, leaf) << lastText();
                // Only a processed line yields a value here. For the other two kinds the result
                // must be empty, and the event has to be found in the short note instead.
                const auto processed = sim::processedEvent(lastText());
                EXPECT_EQ(processed.has_value(), line.kind == Kind::Processed) << lastText();
                if (processed) {
                    EXPECT_EQ(processed->event, event);
                    EXPECT_EQ(processed->state, leaf);
                } else {
                    EXPECT_NE(sim::shortTraceNote(lastText()).find(std::string(event)), std::string::npos)
                        << lastText();
                }
            }
        }
    }
    // These lines carry no event, so they are put together here without writeEventLine. Their
    // opening has no space after the bracket: the leaf Stopped gives "Current state [1:
    // {Container::Stopped} ]".
    for (const std::string_view leaf : leafStateNames) {
        lang::stateLogging(machineName, lang::currentStateOpening + stateList(leaf) + "]",
                           lang::machineLevel);
        EXPECT_EQ(lastRecognised().kind, Kind::CurrentState) << lastText();
        EXPECT_EQ(lastRecognised().states, leaf);
        EXPECT_EQ(sim::shortTraceNote(lastText()), "in " + std::string(leaf));
    }
}

TEST_F(ModuleRecordsReadBack, DiscardLinesNameTheEventAndTheStateByTheirShortNames) {
    for (const std::string_view event : eventNames) {
        for (const std::string_view state : stateNames) {
            // Discard lines carry qualified names, so the readers must cut the namespaces:
            // "tarn::dvcprx::dalt_mirel::EvStop" has to come back as "EvStop".
            const std::string full = "tarn::dvcprx::dalt_mirel::";
            TARN_TRACE_LINE(lang::discardedEvent, full + std::string(event), full + std::string(state));
            const ModuleLine read = lastRecognised();
            EXPECT_EQ(read.kind, Kind::Discarded) << lastText();
            EXPECT_EQ(read.name, event);
            EXPECT_EQ(read.states, state);
            EXPECT_EQ(sim::shortTraceNote(lastText()),
                      "Discarded event " + std::string(event) + " in state " + std::string(state));
        }
    }
}

TEST_F(ModuleRecordsReadBack, AnEventOrAStateTheChartDoesNotHaveIsNotUnderstood) {
    writeEventLine(lang::processingEventText, "EvUnheardOf", stateList(nameOf<NoErrorPresent>));
    EXPECT_EQ(lastRecognised().kind, Kind::Unknown);
    EXPECT_EQ(sim::shortTraceNote(lastText()), "processing (not in the module's records) EvUnheardOf");
    // The reverse case: the event is known and the state is not. One unknown name is enough to
    // make the whole line unknown.
    writeEventLine(lang::eventProcessedText, nameOf<EvStop>, stateList("Elsewhere"));
    EXPECT_EQ(lastRecognised().kind, Kind::Unknown);
    TARN_TRACE_LINE(lang::discardedEvent, "ns::EvUnheardOf", "ns::Stopped");
    EXPECT_EQ(lastRecognised().kind, Kind::Unknown);
    // The recogniser calls such a line unknown, but the simulator still returns the processed
    // event, with a notice in front of the name, so the step stays visible to whoever reads the
    // notes.
    writeEventLine(lang::eventProcessedText, "EvUnheardOf", stateList(nameOf<Stopped>));
    EXPECT_EQ(sim::processedEvent(lastText())->event, "(not in the module's records) EvUnheardOf");
}

// The texts are the module's own, read by tools in the field: a change here is a change of what
// the module writes, for every reader of its logs.
TEST(ModuleRecordsTexts, AreTheModulesOwn) {
    struct Text {
        int level;
        const char* format;
        int expectedLevel;
        std::string_view expectedFormat;
    };
    // The expected texts and levels are spelled out rather than taken from the dictionary, because
    // the dictionary compared with itself would pass after any edit.
    const Text texts[] = {
        {initModule.level, initModule.format, 1, "initModule"},
        {registerModule.level, registerModule.format, 1, "registerModule"},
        {connectModule.level, connectModule.format, 1, "connectModule"},
        {stopModule.level, stopModule.format, 1, "stopModule"},
        {disconnectModule.level, disconnectModule.format, 1, "disconnectModule"},
        {errorAdded.level, errorAdded.format, 2, "EvErrorAdded [nErrors=%d]"},
        {errorRemoved.level, errorRemoved.format, 2, "EvErrorRemoved [nErrors=%d]"},
        {stateRequested.level, stateRequested.format, 2, "EvRequestSystemState [state=%s]"},
        {stateNotified.level, stateNotified.format, 2, "EvNotifySystemState [state=%s]"},
        {systemStateRequest.level, systemStateRequest.format, 2,
         "ErrorHandler::requestSystemState [state=%s]"},
        {engineRebootRequest.level, engineRebootRequest.format, 2, "ErrorHandler::requestEngineReboot"},
        {lang::discardedEvent.level, lang::discardedEvent.format, 2, "Discarded event %s in state %s"},
    };
    for (const Text& text : texts) {
        EXPECT_EQ(std::string_view(text.format), text.expectedFormat);
        EXPECT_EQ(text.level, text.expectedLevel) << text.format;
    }
    const std::string processed = std::string(lang::eventProcessedText.opening) + "EvStop" +
                                  lang::eventProcessedText.middle + "1" + lang::stateListOpening + "Stopped" +
                                  lang::stateListClosing + "]";
    EXPECT_EQ(processed, "Event processed [EvStop] new state [ 1: {Stopped} ]");
    // With no states the space inside the brackets remains, since it belongs to the middle phrase.
    // The current-state opening has none, hence "[]" further down.
    EXPECT_EQ(std::string(lang::processingEventText.opening) + "E" + lang::processingEventText.middle + "]",
              "Processing event [E] current state [ ]");
    EXPECT_EQ(std::string(lang::unconsumedEventText.opening) + "E" + lang::unconsumedEventText.middle + "]",
              "unconsumed event [E] in state [ ]");
    EXPECT_EQ(std::string(lang::currentStateOpening) + "]", "Current state []");
    EXPECT_EQ(lang::processingLevel, 3);
    EXPECT_EQ(lang::machineLevel, 2);
    // Comparing whole vectors fixes the number and the order of the fatal records as well as their
    // wording, so a record added to or moved in fatalRecords needs the same change in the list
    // below.
    std::vector<std::string_view> fatalTexts;
    for (const FatalRecord* fatal : fatalRecords) {
        fatalTexts.emplace_back(fatal->text);
    }
    EXPECT_EQ(
        fatalTexts,
        (std::vector<std::string_view>{
            "mErrorHandler already set", "mErrorHandler not set", "mStateMachine already set",
            "mStateMachine not set", "mWelt already set", "mWelt not set", "mStateMachine already stopped",
            "mClient already set", "mClient not set", "mErrorSet not set", "mSecondaryErrorSet not set",
            "IWelt::Connect returned null", "openErrorSet returned null",
            "openSecondaryErrorSet returned null", "IConnector::getConnector returned null",
            "getControllerState returned null", "The inner data is not associated with an active object.",
            "Illegal access: active object thread required"}));
}

// Each fatal record is read as one, and what it refuses is read from the dictionary's records.
TEST(ModuleRecordsFatal, EachIsReadAsFatalWithWhatItRefuses) {
    for (const FatalRecord* fatal : fatalRecords) {
        tracelog::LogRecord record;
        record.fatal = true;
        record.text = fatal->text;
        const ModuleLine read = tracelog::recognise(record);
        EXPECT_EQ(read.kind, Kind::Fatal);
        EXPECT_EQ(read.name, fatal->text);
        // Comparing addresses singles out one dictionary entry: secondClient must be true for
        // clientAlreadySet and false for every other fatal text, however similar the wording.
        EXPECT_EQ(tracelog::secondClient(fatal->text), fatal == &clientAlreadySet) << fatal->text;
    }
    // A fatal text refuses a step only when the two belong together: stopping a stopped machine or
    // registering when one is set. A missing client or welt does not count as refusing the step it
    // is paired with below.
    EXPECT_TRUE(tracelog::refusesStep(stopModule.format, machineAlreadyStopped.text));
    EXPECT_TRUE(tracelog::refusesStep(registerModule.format, machineAlreadySet.text));
    EXPECT_FALSE(tracelog::refusesStep(stopModule.format, clientNotSet.text));
    EXPECT_FALSE(tracelog::refusesStep(initModule.format, weltNotSet.text));
}

TEST(ModuleRecordsChartRules, NameOnlyTheChartsStatesAndEvents) {
    // A rule with a misspelt name could never match what is read from a log, so both names are
    // checked against the dictionary.
    for (const promises::ChartRule& rule : promises::chartRules()) {
        EXPECT_TRUE(isStateName(rule.state)) << rule.state;
        EXPECT_TRUE(isEventName(rule.event)) << rule.event;
    }
}

// The compiler's names are the ones the state machine's lines write from run-time type names.
template <class... T> void expectRunTimeNames(TypeList<T...>) {
    lang::TypeNames names;
    // The fold below calls this once for each type in the list, from left to right. The list
    // object is passed only so that its types can be deduced.
    const auto expectName = [&names](const std::type_info& type, std::string_view name) {
        EXPECT_EQ(names.shortName(type), name);
    };
    (expectName(typeid(T), nameOf<T>), ...);
}

TEST(ModuleRecordsNames, AreTheNamesTheMachineWrites) {
    expectRunTimeNames(Events{});
    expectRunTimeNames(States{});
    // The order of the leaves is fixed here along with their names.
    EXPECT_EQ(std::vector<std::string_view>(leafStateNames.begin(), leafStateNames.end()),
              (std::vector<std::string_view>{"NoErrorPresent", "PrepareForOff", "ErrorPresent", "Stopped"}));
}

// A valid event of the state chart library that is not among the module's events.
struct EvForeign : sc::event<EvForeign> {};

TEST(ModuleRecordsNames, NameAnEventByItsDynamicTypeAndNoOtherEvent) {
    const EvRequestSystemState request(SystemStateSleep);
    // Through the base reference the static type no longer tells which event this is, so the right
    // name can come only from the dynamic type.
    const sc::event_base& event = request;
    EXPECT_EQ(eventName(event), nameOf<EvRequestSystemState>);
    EXPECT_EQ(eventName(iEvCurState()), nameOf<iEvCurState>);
    // An event outside the dictionary gives an empty result rather than a name.
    EXPECT_FALSE(eventName(EvForeign()));
}

} // namespace
} // namespace tarn::dvcprx::dalt_mirel::records
