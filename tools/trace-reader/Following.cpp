/*
 * Pumps batches of lines into the analysis, then moves its clock on by the silence measured since
 * the last batch that held lines, then calls written, in that order, on every round.
 */
#include "Following.h"

#include "TimeStamp.h"

#include <chrono>

namespace tarn::tracelog {

namespace {

// How often the clock is looked at, and an interrupt noticed, while the log is silent.
constexpr std::chrono::milliseconds tick{200};

} // namespace

int follow(GrowingLog& log, Analysis& analysis, std::size_t file, const std::atomic<bool>& stop,
           const std::function<void()>& written) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastLines = Clock::now();
    while (!stop.load()) {
        GrowingLog::Taken taken = log.take(tick);
        for (std::size_t index = 0; index < taken.lines.size(); ++index) {
            analysis.take(taken.lines[index], file, taken.lastWithoutEnd && index + 1 == taken.lines.size());
        }
        if (!taken.lines.empty()) {
            lastLines = Clock::now();
        }
        if (const auto last = analysis.lastTime()) {
            // With a last record at 100 s and 7.5 s of silence, now is 107.5; the steady clock
            // keeps a change of the system's time out of it.
            const double now = *last + std::chrono::duration<double>(Clock::now() - lastLines).count();
            const auto stamp = parseTimeStamp(analysis.lastTimeText());
            analysis.clock(now, formatTimeStamp(now, stamp && stamp->hasDate));
        }
        written();
        if (taken.ended) {
            return taken.error;
        }
    }
    return 0;
}

} // namespace tarn::tracelog
