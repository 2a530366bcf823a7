#include "BenchSupport.h"

#include <fen_rask_host.h>

#include <chrono>
#include <thread>

namespace tarn::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the batch once untimed, so that it finds caches and allocator as it leaves them and not
// as the other batch of the pair left them, then once more, adding its time to total; false if
// its work did not arrive.
bool timed(const Batch& batch, double& total) {
    if (!batch()) {
        return false;
    }
    const auto start = Clock::now();
    const bool arrived = batch();
    total += std::chrono::duration<double>(Clock::now() - start).count();
    return arrived;
}

double perOperation(double seconds, benchmark::IterationCount iterations, long operations) {
    return iterations == 0 ? 0.0
                           : seconds / static_cast<double>(iterations) / static_cast<double>(operations);
}

} // namespace

// Spins without pause for as long as a round trip takes, then yields between looks, so that a
// long wait leaves the core to others (and a serialising profiler runs the other threads).
bool Progress::waitQuietlyFor(long target) const {
    constexpr int kPausesBetweenLooks = 256;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (long looks = 0; count() < target; ++looks) {
        for (int pause = 0; pause < kPausesBetweenLooks; ++pause) {
            __builtin_ia32_pause();
        }
        if ((looks & 0xff) == 0xff && Clock::now() > deadline) {
            return false;
        }
    }
    return true;
}

bool Progress::waitFor(long target) const {
    constexpr long kSpinsBeforeYielding = 1 << 16;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (long spins = 0; count() < target; ++spins) {
        if (spins < kSpinsBeforeYielding) {
            continue;
        }
        std::this_thread::yield();
        if ((spins & 0xff) == 0 && Clock::now() > deadline) {
            return false;
        }
    }
    return true;
}

void timeAlone(benchmark::State& state, const Batch& batch, long operations) {
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!timed(batch, seconds)) {
            skipStalled(state, "the benchmark's work");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["per_op"] = perOperation(total, state.iterations(), operations);
}

void timeAlongsideFloor(benchmark::State& state, const Batch& figure, long figureOperations,
                        const Batch& floor, long floorOperations) {
    double figureTotal = 0;
    double floorTotal = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        double figureSeconds = 0;
        const bool arrived = floorFirst ? timed(floor, floorTotal) && timed(figure, figureSeconds)
                                        : timed(figure, figureSeconds) && timed(floor, floorTotal);
        if (!arrived) {
            skipStalled(state, "the work of the figure or of its floor");
            break;
        }
        state.SetIterationTime(figureSeconds);
        figureTotal += figureSeconds;
        floorFirst = !floorFirst;
    }
    state.counters["per_op"] = perOperation(figureTotal, state.iterations(), figureOperations);
    state.counters["floor_per_op"] = perOperation(floorTotal, state.iterations(), floorOperations);
    const double floorPerOperation = state.counters["floor_per_op"];
    state.counters["ratio"] = floorPerOperation > 0 ? state.counters["per_op"] / floorPerOperation : 0.0;
}

void skipStalled(benchmark::State& state, const std::string& what) {
    state.SkipWithError((what + " did not arrive within ten seconds").c_str());
}

TraceLevels::TraceLevels(const std::string& levels) {
    fen::rask::setLevels(levels);
}

TraceLevels::~TraceLevels() {
    fen::rask::setLevels(kTraceOff);
}

} // namespace tarn::bench
