// One line of a trace log as the reader takes it apart: where it stands, when it was written, at
// which level, by which component, and its text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tarn::tracelog {

// The component tag of the module's own records.
inline constexpr char moduleTag[] = "DALT_MIREL2";

struct Where {
    std::size_t file = 0; // index of the log in the order given
    long line = 0;        // from 1
};

struct LogRecord {
    Where where;
    std::string timeText;       // as the log writes it
    std::optional<double> time; // seconds, where the text reads as a time
    bool timeHasDate = false;
    bool fatal = false; // a fatal record; level is then 0
    int level = 0;
    std::string function; // empty where the layout has none
    std::string text;
};

} // namespace tarn::tracelog
