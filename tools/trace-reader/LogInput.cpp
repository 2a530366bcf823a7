/*
 * Counts what becomes of each line of a log and passes on to the step reader only the module's
 * records that lie in the time window and whose text is recognised. Both ways in, a whole stream
 * or single lines as they arrive, meet in readLine. One record is reused for all lines, and line
 * numbers start again when the file index changes, so the lines of one file must come together.
 */
#include "LogInput.h"

#include "ModuleLine.h"

namespace tarn::tracelog {

void LogInput::read(std::istream& in, std::size_t file) {
    std::string line;
    while (std::getline(in, line)) {
        // getline sets eof only when it stops at the end of the input rather than at a newline,
        // which marks a last line with no line end.
        take(line, file, in.eof());
    }
}

void LogInput::take(std::string& line, std::size_t file, bool lastWithoutEnd) {
    if (file != mFile) {
        mFile = file;
        mNumber = 0;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    readLine(line, Where{file, ++mNumber}, lastWithoutEnd);
}

void LogInput::noteTime() {
    if (mRecord.time) {
        mLastTime = mRecord.time;
        mLastTimeText = mRecord.timeText;
    }
}

void LogInput::readLine(const std::string& line, const Where& where, bool lastWithoutEnd) {
    ++mCounts.lines;
    if (line.find('\0') != std::string::npos) {
        ++mCounts.binary;
    }
    mRecord.where = where;
    const LineKind kind = mLayout.read(line, mRecord);
    switch (kind) {
    case LineKind::Blank:
        ++mCounts.blank;
        return;
    case LineKind::Foreign:
        if (mWindow.holds(mRecord.time, mRecord.timeHasDate)) {
            ++mCounts.foreign;
            noteTime();
        } else {
            ++mCounts.outsideTime;
        }
        return;
    case LineKind::Unreadable:
        ++mCounts.unreadable;
        if (!mCounts.firstUnreadable) {
            mCounts.firstUnreadable = where;
            mCounts.firstUnreadableText = line.substr(0, 120);
        }
        if (lastWithoutEnd) {
            mCounts.cutShort = where;
        }
        return;
    case LineKind::Module:
        break;
    }
    if (!mWindow.holds(mRecord.time, mRecord.timeHasDate)) {
        ++mCounts.outsideTime;
        return;
    }
    noteTime();
    const ModuleLine recognised = recognise(mRecord);
    if (recognised.kind == ModuleLine::Kind::Unknown) {
        // The count goes on past the kept samples: the post-increment lets counts 0 to 4 in, five
        // in all.
        if (mCounts.notUnderstood++ < InputCounts::keptNotUnderstood) {
            mCounts.firstNotUnderstood.emplace_back(where, mRecord.text.substr(0, 120));
        }
        if (lastWithoutEnd) {
            mCounts.cutShort = where;
        }
        return;
    }
    ++mCounts.module;
    if (mRecord.time && !mCounts.timed) {
        mCounts.timed = true;
        mCounts.datedTimes = mRecord.timeHasDate;
    }
    if (mRecord.fatal) {
        ++mCounts.fatal;
    } else {
        mCounts.levels.insert(mRecord.level);
    }
    mReader.record(mRecord, recognised);
}

} // namespace tarn::tracelog
