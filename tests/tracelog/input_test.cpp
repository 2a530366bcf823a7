// The reader's input: the stand-in's records among other components' lines, blank lines and
// lines that are no record, a foreign layout through --format, a last line cut short, several
// logs in order, invalid UTF-8, and --since and --until.
#include "trace_log_fixture.h"

#include <RecordLayout.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::tracelog::logs {
namespace {

using ::testing::HasSubstr;

TEST(RecordLayoutTest, TellsTheModulesRecordsFromEverythingElse) {
    // Foreign is a well-formed record of another component, Unreadable a line that does not fit
    // the layout even if it names the module. The path with a drive letter has two colons, so the
    // line number is what follows the last one. A level is a number or FATAL, hence "loud" is
    // refused, and so is the record that ends before its function and text.
    const struct {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"2026-12-24 17:53:19.123 | 12 | 2 | DALT_MIREL2 | a.cpp:3 | f | EvErrorAdded [nErrors=1]",
         LineKind::Module},
        {"2026-12-24 17:53:19.123 | 12 | FATAL | DALT_MIREL2 | C:\\src\\a.cpp:3 | f | mClient not set",
         LineKind::Module},
        {"2026-12-24 17:53:19.123 | 12 | 2 | WELT | b.cpp:9 | g | errors changed", LineKind::Foreign},
        {"", LineKind::Blank},
        {"   \t", LineKind::Blank},
        {"printer started", LineKind::Unreadable},
        {"2026-12-24 17:53:19.123 | 12 | loud | DALT_MIREL2 | a.cpp:3 | f | text", LineKind::Unreadable},
        {"2026-12-24 17:53:19.123 | 12 | 2 | DALT_MIREL2 | a.cpp:3", LineKind::Unreadable},
    };
    const RecordLayout layout = RecordLayout::standIn();
    for (const auto& testCase : cases) {
        // Each row gets a new record, so that nothing read from the line before can pass for a
        // value of this one.
        LogRecord record;
        EXPECT_EQ(layout.read(testCase.line, record), testCase.kind) << testCase.line;
    }
}

TEST(RecordLayoutTest, KeepsSeparatorsInsideTheText) {
    LogRecord record;
    // The text is the last field and takes the rest of the line, so the separator inside it does
    // not split it. The seconds here have one decimal instead of three, which is accepted too.
    ASSERT_EQ(RecordLayout::standIn().read(
                  "2026-12-24 17:53:19.5 | 1 | 3 | DALT_MIREL2 | a.cpp:1 | f | a | b", record),
              LineKind::Module);
    EXPECT_EQ(record.text, "a | b");
    EXPECT_EQ(record.level, 3);
    EXPECT_TRUE(record.timeHasDate);
}

// The groups are found by name and not by position. tag is the component: it decides between
// Module and Foreign. The time has no date.
const char* const foreignFormat =
    R"((?<time>\d\d:\d\d:\d\d\.\d+) \[(?P<tag>\w+)\] (?<level>\w+): (?<text>.*))";

TEST(RecordLayoutTest, ReadsAForeignLayoutThroughNamedGroups) {
    std::string error;
    // A refused format gives an empty result and puts the reason into error, which the assertion
    // prints.
    const auto layout = RecordLayout::fromFormat(foreignFormat, error);
    ASSERT_TRUE(layout) << error;
    LogRecord record;
    ASSERT_EQ(layout->read("17:53:19.250 [DALT_MIREL2] 1: initModule", record), LineKind::Module);
    EXPECT_EQ(record.text, "initModule");
    EXPECT_EQ(record.level, 1);
    ASSERT_TRUE(record.time);
    // Without a date the time counts from midnight: 61200 + 3180 + 19.25 = 64399.25 s.
    EXPECT_DOUBLE_EQ(*record.time, 17 * 3600 + 53 * 60 + 19.25);
    EXPECT_EQ(layout->read("17:53:19.250 [SPOOLER] 1: job 7", record), LineKind::Foreign);
    // The word fatal in the level's place marks a fatal record, in small letters as well.
    EXPECT_EQ(layout->read("17:53:19.250 [DALT_MIREL2] fatal: mClient not set", record), LineKind::Module);
    EXPECT_TRUE(record.fatal);
    // A level may have letters around its digit, so L2 is read as 2. info has no digit and is not
    // fatal, so that line is no record, although the format matches it.
    EXPECT_EQ(layout->read("17:53:19.250 [DALT_MIREL2] L2: EvStop", record), LineKind::Module);
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(layout->read("17:53:19.250 [DALT_MIREL2] info: text", record), LineKind::Unreadable);
    EXPECT_EQ(layout->read("garbage", record), LineKind::Unreadable);
    // A text of 200000 characters has to come back as Unreadable, so that one huge line costs only
    // itself and not the whole run.
    EXPECT_EQ(layout->read("17:53:19.250 [DALT_MIREL2] 2: " + std::string(200000, 'x'), record),
              LineKind::Unreadable);
}

TEST(RecordLayoutTest, RefusesAFormatWithoutItsGroups) {
    // The rows lack the level group, leave a parenthesis open, leave a group's name without its
    // '>', and name a group twice. For the second only the option's name is compared, because the
    // rest of the message is the regex library's and differs between platforms.
    const struct {
        const char* format;
        const char* error;
    } cases[] = {
        {"(?<time>\\S+) (?<text>.*)", "no group named level"},
        {"(?<time>\\S+) (?<level>\\d) (?<text>.*", "--format: "},
        {"(?<time\\S+) (?<level>\\d) (?<text>.*)", "is not a word closed by '>'"},
        {"(?<time>\\S+) (?<time>\\S+) (?<level>\\d) (?<text>.*)", "given twice"},
    };
    for (const auto& testCase : cases) {
        std::string error;
        EXPECT_FALSE(RecordLayout::fromFormat(testCase.format, error)) << testCase.format;
        EXPECT_THAT(error, HasSubstr(testCase.error)) << testCase.format;
    }
}

TEST(InputTest, SkipsAndCountsOtherComponentsBlankLinesAndNonRecords) {
    const std::string other = "2026-12-24 10:00:00.000 | 9 | 2 | SPOOLER | s.cpp:1 | s | job 7 printed\n";
    const ReadLog log(
        {registered("10:00:00.000") + other + "\n" + "--- rotated ---\n" + other +
         event("10:00:01.000", "EvErrorAdded", noError, preparing, textOf(records::errorAdded, 1)) + other +
         event("10:00:02.000", "EvPreparedForOff", preparing, present)});
    // Three lines of registration, three of the first event with its text and two of the second
    // make 8.
    EXPECT_EQ(log.counts.module, 8U);
    EXPECT_EQ(log.counts.foreign, 3U);
    EXPECT_EQ(log.counts.blank, 1U);
    EXPECT_EQ(log.counts.unreadable, 1U);
    EXPECT_THAT(log.summary.str(),
                HasSubstr("the first line that is not a record: line 6 '--- rotated ---'"));
    // The lines in between do not break the chart's path: the second event still starts from the
    // state that the first one reached.
    EXPECT_THAT(log.timeline.str(), HasSubstr("EvPreparedForOff: PrepareForOff -> ErrorPresent"));
}

TEST(InputTest, ReadsTheSameStepsThroughAForeignLayout) {
    AnalysisSettings settings;
    std::string error;
    settings.layout = *RecordLayout::fromFormat(foreignFormat, error);
    // This log has only the line that tells the new state, and none that tells the state before
    // the event.
    const ReadLog log({"10:00:00.000 [DALT_MIREL2] 1: registerModule\n"
                       "10:00:00.500 [SPOOLER] 2: job 7\n"
                       "10:00:01.000 [DALT_MIREL2] 2: " +
                       textOf(records::errorAdded, 1) +
                       "\n"
                       "10:00:01.000 [DALT_MIREL2] 2: DALT ErrorHandlerStateMachine: Event processed "
                       "[EvErrorAdded] new state [ 1: {Container::PrepareForOff} ]\n"},
                      settings);
    EXPECT_EQ(log.counts.foreign, 1U);
    EXPECT_THAT(log.timeline.str(),
                HasSubstr("10:00:01.000  line 3     EvErrorAdded nErrors=1: ? -> PrepareForOff"));
    EXPECT_THAT(log.summary.str(), HasSubstr("prepareForOff still unanswered when the log ends"));
}

TEST(InputTest, SkipsALastLineCutShort) {
    const std::string whole =
        registered("10:00:00.000") + event("10:00:01.000", "EvErrorAdded", noError, preparing);
    const std::string cut =
        machine("10:00:02.000", 2, "Event processed [EvPreparedForOff] new state [ 1: {Cont");
    // The last character is the line end. Without it the log stops in the middle of a record, as
    // when it is copied while still being written.
    const ReadLog log({whole + cut.substr(0, cut.size() - 1)});
    EXPECT_EQ(log.counts.notUnderstood, 1U);
    EXPECT_THAT(log.summary.str(), HasSubstr("the last line is cut short: line 6, skipped"));
    // The cut line names EvPreparedForOff, but it must not count as the answer.
    EXPECT_THAT(log.summary.str(), HasSubstr("prepareForOff still unanswered"));

    // The first cut leaves a record whose text is not understood. This one falls inside the
    // component's name, so the layout cannot read the line at all; the summary says the same for
    // both.
    const ReadLog inLayout({whole + "2026-12-24 10:00:02.000 | 4711 | 2 | DALT_MI"});
    EXPECT_THAT(inLayout.summary.str(), HasSubstr("the last line is cut short: line 6, skipped"));
}

TEST(InputTest, NamesTheFirstRecordsNotUnderstoodAndCountsTheRest) {
    std::string log = registered("10:00:00.000");
    for (int number = 1; number <= 7; ++number) {
        log += record("10:00:01.000", 2, "EvSomething [n=" + std::to_string(number) + "]");
    }
    const ReadLog read({log});
    EXPECT_THAT(read.summary.str(), HasSubstr("; skipped 7 of the module not understood\n"
                                              "  not understood: line 4 'EvSomething [n=1]'\n"));
    EXPECT_THAT(read.summary.str(), HasSubstr("  not understood: line 8 'EvSomething [n=5]'\n"
                                              "  and 2 more not understood\n"));
}

TEST(InputTest, ReadsSeveralLogsInOrderAndNamesEachLine) {
    // The second log continues the first: the wait that is open at the end of log1 is answered in
    // log2, 3599 s later. Line numbers start again with each log, so with more than one log each
    // number carries the log's name.
    const ReadLog log({registered("10:00:00.000") + event("10:00:01.000", "EvErrorAdded", noError, preparing),
                       event("11:00:00.000", "EvPreparedForOff", preparing, present)});
    EXPECT_THAT(log.timeline.str(), HasSubstr("log2:1     EvPreparedForOff"));
    EXPECT_THAT(
        log.summary.str(),
        HasSubstr(
            "log1:4 (2026-12-24 10:00:01.000): prepareForOff answered only after 3599.000 s (59 min 59 s), "
            "by EvPreparedForOff at log2:1"));
}

TEST(InputTest, ShowsInvalidUtf8Escaped) {
    // The byte ff cannot occur in UTF-8, while c3 a9 is a valid pair for one letter. Only the
    // first may be escaped; the letter has to pass unchanged.
    const ReadLog log({registered("10:00:00.000") + record("10:00:01.000", 0, "bad \xff byte, caf\xc3\xa9")});
    // The doubled backslash expects the four characters of the escape, not the byte itself.
    EXPECT_THAT(log.timeline.str(), HasSubstr("fatal \"bad \\xff byte, caf\xc3\xa9\""));
    EXPECT_THAT(log.summary.str(), HasSubstr("bad \\xff byte, caf\xc3\xa9: 1"));
}

TEST(InputTest, ReadsOnlyTheRecordsBetweenSinceAndUntil) {
    AnalysisSettings settings;
    // The two ends are given in different ways: the start has no date and compares by the time of
    // day, while the end has one.
    settings.window = TimeWindow(parseTimeStamp("10:00:30"), parseTimeStamp("2026-12-24 10:00:50"));
    const ReadLog log({registered("10:00:00.000") +
                       event("10:00:40.000", "EvErrorAdded", noError, preparing) +
                       event("10:01:00.000", "EvPreparedForOff", preparing, present)},
                      settings);
    // The three lines of registration come before the window and the two of the last event after
    // it.
    EXPECT_EQ(log.counts.outsideTime, 5U);
    // The registration is outside the window, so the state before comes from the event's own first
    // line.
    EXPECT_THAT(log.timeline.str(), HasSubstr("EvErrorAdded: NoErrorPresent -> PrepareForOff"));
    EXPECT_THAT(log.timeline.str(), ::testing::Not(HasSubstr("EvPreparedForOff")));
}

} // namespace
} // namespace tarn::tracelog::logs
