/*
 * Tests times against two optional, inclusive bounds; the test can itself change the bounds, so
 * times must be passed in log order.
 */
#include "TimeWindow.h"

namespace tarn::tracelog {

void TimeWindow::resolve(std::optional<TimeStamp>& bound, double time, bool hasDate) {
    if (bound && hasDate && !bound->hasDate) {
        // The bound now has a date, so later days no longer move it.
        bound = TimeStamp{dayStart(time) + bound->seconds, true};
    }
}

bool TimeWindow::holds(std::optional<double> time, bool hasDate) {
    if (!time) {
        return true;
    }
    resolve(mSince, *time, hasDate);
    resolve(mUntil, *time, hasDate);
    if (mSince && *time < mSince->seconds) {
        return false;
    }
    return !(mUntil && *time > mUntil->seconds);
}

} // namespace tarn::tracelog
