/*
 * Converts between the time texts of a log and seconds held in a double. Parsing tries a date with
 * a time first, then a bare time of day, then a plain number, using small readers that advance a
 * shared position only when they succeed. Formatting splits the seconds into whole days and
 * milliseconds, and turns the day number back into a date with the inverse of the arithmetic used
 * in parsing.
 */
#include "TimeStamp.h"

#include <cmath>
#include <cstdio>

namespace tarn::tracelog {

namespace {

// A double, so that the divisions by it keep their fraction until floor is applied.
constexpr double secondsPerDay = 86400.0;

// Reads exactly count digits at position; advances it.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t count) {
    // Checked before the loop, so text[index] cannot run past the end.
    if (position + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t index = position; index < position + count; ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[index] - '0');
    }
    position += count;
    return value;
}

bool expect(std::string_view text, std::size_t& position, char wanted) {
    if (position >= text.size() || text[position] != wanted) {
        return false;
    }
    ++position;
    return true;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long daysFromCivil(long year, long month, long day) {
    // Years are counted from March, which puts the leap day at the end of the year: January and
    // February belong to the year before. For 1970-01-01 this gives year 1969, day of year 306,
    // and the final sum 719468 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted by 399 first to round down to
    // its 400-year era.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    long year;
    long month;
    long day;
};

// The inverse of daysFromCivil. Day 0 becomes 719468, which is era 4, year of era 369 and day of
// year 306; shifted month 10 is January, so the year goes up by one to 1970-01-01.
Civil civilFromDays(long days) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shifted = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long month = shifted + (shifted < 10 ? 3 : -9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// "HH:MM:SS" with an optional fraction after '.' or ','; the rest of the text must be empty.
std::optional<double> timeOfDay(std::string_view text, std::size_t position) {
    const auto hours = digits(text, position, 2);
    if (!hours || !expect(text, position, ':')) {
        return std::nullopt;
    }
    const auto minutes = digits(text, position, 2);
    if (!minutes || !expect(text, position, ':')) {
        return std::nullopt;
    }
    const auto seconds = digits(text, position, 2);
    // A second of 60 is accepted for leap seconds: 23:59:60 gives 86400, the same value as the
    // next midnight.
    if (!seconds || *hours > 23 || *minutes > 59 || *seconds > 60) {
        return std::nullopt;
    }
    double value = *hours * 3600.0 + *minutes * 60.0 + *seconds;
    if (position < text.size() && (text[position] == '.' || text[position] == ',')) {
        ++position;
        // Each digit adds a tenth of the weight of the one before: ".123" adds 0.1, 0.02 and
        // 0.003. The number of digits is not limited.
        double scale = 0.1;
        const std::size_t first = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            value += (text[position] - '0') * scale;
            scale /= 10;
            ++position;
        }
        // A separator with no digit after it makes the whole text invalid.
        if (position == first) {
            return std::nullopt;
        }
    }
    if (position != text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> plainSeconds(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    // Zero means that no point has been seen yet. After the point it holds the weight of the next
    // digit, so a second point matches no branch and the text is refused.
    double scale = 0;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 0.1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

std::optional<TimeStamp> parseTimeStamp(std::string_view text) {
    std::size_t position = 0;
    const auto year = digits(text, position, 4);
    // Four digits and a '-' settle that this is a date, and a later mismatch fails outright.
    // Without the '-', as in "1234.5", the other forms are tried from the start of the text.
    if (year && expect(text, position, '-')) {
        const auto month = digits(text, position, 2);
        if (!month || !expect(text, position, '-')) {
            return std::nullopt;
        }
        const auto day = digits(text, position, 2);
        if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31 || position >= text.size() ||
            (text[position] != ' ' && text[position] != 'T')) {
            return std::nullopt;
        }
        const auto time = timeOfDay(text, position + 1);
        if (!time) {
            return std::nullopt;
        }
        return TimeStamp{static_cast<double>(daysFromCivil(*year, *month, *day)) * secondsPerDay + *time,
                         true};
    }
    if (const auto time = timeOfDay(text, 0)) {
        return TimeStamp{*time, false};
    }
    if (const auto seconds = plainSeconds(text)) {
        return TimeStamp{*seconds, false};
    }
    return std::nullopt;
}

std::string formatTimeStamp(double seconds, bool hasDate) {
    // Floor, not truncation, keeps the rest of the day at zero or above for times before 1970:
    // -0.5 is day -1 with 86399.5 s left, written as 23:59:59.500 on 1969-12-31.
    const double days = std::floor(seconds / secondsPerDay);
    long millis = std::lround((seconds - days * secondsPerDay) * 1000.0);
    long dayNumber = static_cast<long>(days);
    // Rounding can reach a full day: 86399.9996 s gives 86400000 ms, which is carried into the
    // next day instead of being written as hour 24 of a dated time.
    if (millis >= static_cast<long>(secondsPerDay) * 1000) {
        millis -= static_cast<long>(secondsPerDay) * 1000;
        ++dayNumber;
    }
    char text[160];
    const long clock = millis / 1000;
    if (hasDate) {
        const Civil date = civilFromDays(dayNumber);
        std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%03ld", date.year, date.month,
                      date.day, clock / 3600, clock / 60 % 60, clock % 60, millis % 1000);
    } else {
        // Without a date the days go into the hours, so 90000 s is written as "25:00:00.000".
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%03ld", clock / 3600 + dayNumber * 24,
                      clock / 60 % 60, clock % 60, millis % 1000);
    }
    return text;
}

double dayStart(double seconds) {
    return std::floor(seconds / secondsPerDay) * secondsPerDay;
}

std::string formatDuration(double seconds) {
    char text[128];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    std::string result = text;
    if (seconds < 60) {
        return result;
    }
    // The parts come from the rounded value, so 3599.6 s is followed by "(1 h 0 min 0 s)" and
    // never by 60 seconds.
    const long whole = std::lround(seconds);
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, " (%ld h %ld min %ld s)", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, " (%ld min %ld s)", whole / 60, whole % 60);
    }
    return result + text;
}

} // namespace tarn::tracelog
