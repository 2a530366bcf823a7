// --update's rewriting of a transcript: the differences applied, everything else left as it was.
#include <TranscriptUpdate.h>

#include <gtest/gtest.h>

namespace tarn::sim {
namespace {

Difference missing(int line, std::string text) {
    return {Difference::Kind::Missing, line, std::move(text)};
}

Difference unexpected(int line, std::string text) {
    return {Difference::Kind::Unexpected, line, std::move(text)};
}

// The differences as --check places them: a missing line at its own line, an unexpected one
// before the expected line it came before, or after its command's last line.
TEST(TranscriptUpdateTest, RemovesMissingAndInsertsUnexpectedLinesKeepingTheRest) {
    const std::string transcript = "# header\n"
                                   "> init\n"
                                   "< host confirmInitModule\n"
                                   "\n"
                                   "# why register\n"
                                   "register   # inline\n"
                                   "<   stale line  \n"
                                   "< kept\n"
                                   "> stop\n";
    const auto updated = updatedTranscript(transcript, {unexpected(3, "< first"), missing(7, "< stale line"),
                                                        unexpected(8, "< fresh"), unexpected(9, "< last")});

    EXPECT_EQ(updated, "# header\n"
                       "> init\n"
                       "< first\n"
                       "< host confirmInitModule\n"
                       "\n"
                       "# why register\n"
                       "register   # inline\n"
                       "< fresh\n"
                       "< kept\n"
                       "< last\n"
                       "> stop\n");
}

// A file saved on Windows stays one: its byte-order mark, and "\r\n" for the inserted lines.
TEST(TranscriptUpdateTest, KeepsTheByteOrderMarkAndWindowsLineEnds) {
    const auto updated = updatedTranscript("\xef\xbb\xbf> init\r\n< old\r\n> stop\r\n",
                                           {unexpected(2, "< new"), missing(2, "< old")});

    EXPECT_EQ(updated, "\xef\xbb\xbf> init\r\n< new\r\n> stop\r\n");
}

// Lines that belong after the last line follow it, which gets the line end it lacked.
TEST(TranscriptUpdateTest, AppendsAfterALastLineWithoutLineEnd) {
    EXPECT_EQ(updatedTranscript("> init\n> stop", {unexpected(3, "< a"), unexpected(3, "< b")}),
              "> init\n> stop\n< a\n< b\n");
    EXPECT_EQ(updatedTranscript("> stop", {}), "> stop");
}

TEST(TranscriptUpdateTest, UpdateIsSummarised) {
    EXPECT_EQ(describeUpdate("t.txt", {missing(2, "< a"), unexpected(3, "< b"), unexpected(3, "< c")}),
              "t.txt: updated, 1 expected lines removed, 2 added");
}

} // namespace
} // namespace tarn::sim
