// Reading logs line by line into the step reader, with what was skipped counted: other
// components' records, blank lines, lines that are no record, records of the module whose text
// is none of its own, and records outside --since and --until. Nothing of a line is kept after
// it has been read but the time of the last record, of any component, where the log ends.
#pragma once

#include "RecordLayout.h"
#include "StepReader.h"
#include "TimeWindow.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn::tracelog {

struct InputCounts {
    std::size_t lines = 0;
    std::size_t module = 0; // records of the module that were read
    std::size_t foreign = 0;
    std::size_t blank = 0;
    std::size_t unreadable = 0;
    std::size_t notUnderstood = 0;
    std::size_t outsideTime = 0;
    std::set<int> levels; // of the module's trace lines read
    std::size_t fatal = 0;
    bool datedTimes = false; // the first timed record's time has a date
    bool timed = false;
    std::optional<Where> firstUnreadable;
    std::string firstUnreadableText;
    std::optional<Where> cutShort; // a last line without its line end that could not be read
    std::size_t binary = 0;        // lines holding a NUL byte, which no text log has
    // The first records of the module whose text is none of its own, by line.
    static constexpr std::size_t keptNotUnderstood = 5;
    std::vector<std::pair<Where, std::string>> firstNotUnderstood;
};

class LogInput {
public:
    LogInput(const RecordLayout& layout, TimeWindow window, StepReader& reader)
        : mLayout(layout), mWindow(window), mReader(reader) {}

    void read(std::istream& in, std::size_t file);
    // One line of a log read as it grows, without its line end; numbered from 1 in each file.
    // lastWithoutEnd: the input ended inside it.
    void take(std::string& line, std::size_t file, bool lastWithoutEnd);
    const InputCounts& counts() const { return mCounts; }
    // The time of the last record read, of any component: where the log ends.
    std::optional<double> lastTime() const { return mLastTime; }
    const std::string& lastTimeText() const { return mLastTimeText; }

private:
    void readLine(const std::string& line, const Where& where, bool lastWithoutEnd);
    void noteTime();

    const RecordLayout& mLayout;
    TimeWindow mWindow;
    StepReader& mReader;
    InputCounts mCounts;
    LogRecord mRecord; // reused from line to line
    std::size_t mFile = 0;
    long mNumber = 0; // of the last line taken in mFile
    std::optional<double> mLastTime;
    std::string mLastTimeText;
};

} // namespace tarn::tracelog
