// A log read as it grows: lines taken from a pipe as they come, cut anywhere by the writes; a
// prepareForOff told of by the log's clock once the limit has passed, and only once, while the
// findings of the log's own stay as its end or its answer makes them.
#include "trace_log_fixture.h"

#include <GrowingLog.h>
#include <TimeStamp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarn::tracelog::logs {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

#if defined(_WIN32)
int openPipe(int ends[2]) {
    return _pipe(ends, 4096, _O_BINARY);
}
void writeTo(int fd, const std::string& text) {
    ASSERT_EQ(_write(fd, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
}
void closeEnd(int fd) {
    _close(fd);
}
#else
int openPipe(int ends[2]) {
    return pipe(ends);
}
void writeTo(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}
void closeEnd(int fd) {
    close(fd);
}
#endif

// Takes until the log has ended; a stuck reader fails the test after a minute.
GrowingLog::Taken takeAll(GrowingLog& log) {
    GrowingLog::Taken all;
    for (int round = 0; round < 600 && !all.ended; ++round) {
        GrowingLog::Taken taken = log.take(std::chrono::milliseconds(100));
        all.lines.insert(all.lines.end(), taken.lines.begin(), taken.lines.end());
        all.lastWithoutEnd = taken.lastWithoutEnd;
        all.ended = taken.ended;
    }
    return all;
}

TEST(GrowingLogTest, TakesLinesFromAPipeAsTheWritesCutThem) {
    int ends[2];
    ASSERT_EQ(openPipe(ends), 0);
    GrowingLog log(ends[0], true);
    writeTo(ends[1], "one\ntw");
    writeTo(ends[1], "o\r\n\nthr");
    closeEnd(ends[1]);
    const GrowingLog::Taken taken = takeAll(log);
    EXPECT_TRUE(taken.ended);
    EXPECT_THAT(taken.lines, ElementsAre("one", "two\r", "", "thr"));
    EXPECT_TRUE(taken.lastWithoutEnd);
}

TEST(GrowingLogTest, SaysWhenALogCannotBeOpened) {
    EXPECT_EQ(GrowingLog::open("no-such-folder/no-such.log"), nullptr);
}

// A log taken line by line as --follow takes it, with the clock run on by hand.
struct FollowedLog {
    FollowedLog() {
        AnalysisSettings settings;
        settings.follow = true;
        settings.timeline = true;
        analysis = std::make_unique<Analysis>(std::move(settings), std::vector<std::string>{"log"}, timeline);
    }

    void add(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            analysis->take(line, 0, false);
        }
    }

    void clock(const std::string& now) { analysis->clock(parseTimeStamp(now)->seconds, now); }

    std::string summary() {
        analysis->finish();
        std::ostringstream out;
        writeSummary(out, analysis->counts(), 1, analysis->findings(), analysis->summary(),
                     analysis->positions());
        return out.str();
    }

    std::ostringstream timeline;
    std::unique_ptr<Analysis> analysis;
};

const std::string waiting = registered("10:00:00.000") + event("10:00:01.000", "EvErrorAdded", noError,
                                                               preparing, "EvErrorAdded [nErrors=1]");

TEST(FollowTest, FindsAStuckPrepareForOffOnceTheLimitHasPassed) {
    FollowedLog log;
    log.add(waiting);
    log.clock("2026-12-24 10:00:31.000");
    EXPECT_THAT(log.timeline.str(), Not(HasSubstr("found:")));

    log.clock("2026-12-24 10:00:31.500");
    log.clock("2026-12-24 10:00:40.000");
    EXPECT_THAT(
        log.timeline.str(),
        HasSubstr("2026-12-24 10:00:01.000  line 4     found: prepareForOff unanswered for 30.500 s by "
                  "2026-12-24 10:00:31.500: the chart waits in PrepareForOff from 2026-12-24 "
                  "10:00:01.000 on; no EvPreparedForOff came: the client did not answer\n"));
    EXPECT_EQ(log.timeline.str().find("found:"), log.timeline.str().rfind("found:"));
    EXPECT_THAT(log.summary(), HasSubstr("findings: 1\n  line 4 (2026-12-24 10:00:01.000): prepareForOff "
                                         "still unanswered when the log ends"));
}

TEST(FollowTest, AnAnswerAfterTheClockToldOfTheWaitIsALateOne) {
    FollowedLog log;
    log.add(waiting);
    log.clock("2026-12-24 10:01:00.000");
    log.add(event("10:02:00.000", "EvPreparedForOff", preparing, present));
    EXPECT_THAT(log.summary(),
                HasSubstr("findings: 1\n  line 4 (2026-12-24 10:00:01.000): prepareForOff answered "
                          "only after 119.000 s"));
}

} // namespace
} // namespace tarn::tracelog::logs
