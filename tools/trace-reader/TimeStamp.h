// The times of a log: read from the texts a log writes ("2026-12-24 17:53:19.123",
// "2026-12-24T17:53:19", "17:53:19.123" or a plain number of seconds) and written back.
//
// A time with a date counts seconds from 1970-01-01 00:00 in the log's own clock (no time zone
// is applied); one without counts seconds from its midnight.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn::tracelog {

struct TimeStamp {
    double seconds = 0;
    bool hasDate = false;
};

std::optional<TimeStamp> parseTimeStamp(std::string_view text);

// "2026-12-24 17:53:19.123" for a time with a date, "17:53:19.123" for one without.
std::string formatTimeStamp(double seconds, bool hasDate);

// The start of the day that holds the time.
double dayStart(double seconds);

// "0.250 s", "75.000 s (1 min 15 s)", "3725.000 s (1 h 2 min 5 s)".
std::string formatDuration(double seconds);

} // namespace tarn::tracelog
