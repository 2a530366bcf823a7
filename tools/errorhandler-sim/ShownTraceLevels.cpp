#include "ShownTraceLevels.h"

#include <fen_rask_host.h>

#include <atomic>

namespace tarn::sim {

namespace {

constexpr int kMachineLevel = 2;

// Bit n for level n. The trace library's levels are process-wide, and so are these; the
// observers read them on the module's thread.
std::atomic<unsigned> gShown{~0U};
std::atomic<bool> gWatching{false};

unsigned bit(int level) {
    return 1U << static_cast<unsigned>(level);
}

} // namespace

void showTraceLevels(const std::string& levels) {
    unsigned shown = 0;
    for (const char c : levels) {
        if (c >= '1' && c <= '3') {
            shown |= bit(c - '0');
        }
    }
    gShown = shown;
    fen::rask::setLevels(levels);
    if (gWatching) {
        fen::rask::setLevelEnabled(kMachineLevel, true);
    }
}

bool isTraceLevelShown(int level) {
    return !gWatching || (gShown & bit(level)) != 0;
}

void watchMachineStates(bool watching) {
    gWatching = watching;
}

} // namespace tarn::sim
