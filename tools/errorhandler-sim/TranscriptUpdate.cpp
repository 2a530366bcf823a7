/*
 * Merges two ordered sequences in one pass: the transcript's lines and the differences sorted by
 * line number. Before a line is copied, insertBefore uses up the differences due by then, writing
 * the unexpected lines and telling whether the line itself is dropped.
 */
#include "TranscriptUpdate.h"

#include "CommandParser.h"

#include <algorithm>

namespace tarn::sim {

namespace {

// A text without a newline gives "\n"; end > 0 keeps the look at the preceding character inside a
// text that starts with one.
std::string_view lineEndOf(std::string_view text) {
    const std::size_t end = text.find('\n');
    return end != std::string_view::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

} // namespace

std::string updatedTranscript(std::string_view transcript, const std::vector<Difference>& differences) {
    std::vector<Difference> ordered = differences;
    // Stable, so that several lines inserted at one place keep the order the comparison gave them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Difference& a, const Difference& b) { return a.line < b.line; });
    const std::string_view body = withoutByteOrderMark(transcript);
    const std::string_view lineEnd = lineEndOf(body);
    std::string result(transcript.substr(0, transcript.size() - body.size()));
    auto next = ordered.cbegin();
    // Inserts the unexpected lines that belong before line number; tells whether that line is
    // a missing one.
    const auto insertBefore = [&](int number) {
        bool missing = false;
        for (; next != ordered.cend() && next->line <= number; ++next) {
            if (next->kind == Difference::Kind::Missing) {
                missing = true;
            } else {
                result.append(next->text).append(lineEnd);
            }
        }
        return missing;
    };
    int number = 0;
    std::string_view rest = body;
    while (!rest.empty()) {
        ++number;
        const std::size_t end = rest.find('\n');
        // The line keeps its own line end. For npos, end + 1 would wrap to 0 and the loop would
        // never advance.
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        if (insertBefore(number)) {
            continue;
        }
        result.append(line);
        // A last line without its line end gets one when lines follow it.
        if (rest.empty() && line.back() != '\n' && next != ordered.cend()) {
            result.append(lineEnd);
        }
    }
    // Differences numbered past the last line, such as 5 in a transcript of four lines, go at the
    // end. Each call uses up at least one, so the loop ends.
    while (next != ordered.cend()) {
        insertBefore(next->line);
    }
    return result;
}

std::string describeUpdate(const std::string& sourceName, const std::vector<Difference>& differences) {
    const auto missing =
        std::count_if(differences.begin(), differences.end(), [](const Difference& difference) {
            return difference.kind == Difference::Kind::Missing;
        });
    const auto added = static_cast<std::ptrdiff_t>(differences.size()) - missing;
    return sourceName + ": updated, " + std::to_string(missing) + " expected lines removed, " +
           std::to_string(added) + " added";
}

} // namespace tarn::sim
