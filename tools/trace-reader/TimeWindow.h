// --since and --until: the part of a log that is read. A bound without a date takes the date of
// the log's first dated record; a record without a readable time stays in.
#pragma once

#include "TimeStamp.h"

#include <optional>

namespace tarn::tracelog {

class TimeWindow {
public:
    TimeWindow() = default;
    TimeWindow(std::optional<TimeStamp> since, std::optional<TimeStamp> until)
        : mSince(since), mUntil(until) {}

    // record time as the layout read it, and whether that time has a date.
    bool holds(std::optional<double> time, bool hasDate);

private:
    static void resolve(std::optional<TimeStamp>& bound, double time, bool hasDate);

    std::optional<TimeStamp> mSince;
    std::optional<TimeStamp> mUntil;
};

} // namespace tarn::tracelog
