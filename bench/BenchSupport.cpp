#include "BenchSupport.h"

#include "Threads.h"

#include <fen_rask_host.h>

#include <chrono>
#include <thread>

namespace tarn::bench {

namespace {

using Clock = std::chrono::steady_clock;

struct Totals {
    double wall = 0;
    double consumer = 0;
};

// Runs the batch once untimed, so that it finds caches and allocator as it leaves them and not
// as the other batch of the pair left them, then once more, adding its times to totals; false
// if its work did not arrive.
bool timed(const Batch& batch, Totals& totals) {
    if (!batch().arrived) {
        return false;
    }
    const auto start = Clock::now();
    const Outcome outcome = batch();
    totals.wall += std::chrono::duration<double>(Clock::now() - start).count();
    totals.consumer += outcome.consumerSeconds;
    return outcome.arrived;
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

// The count and the target are both written before the other is read (sequentially consistent),
// so either the waiter sees the count reached or the advancing thread sees the target; the wake
// under the lock then cannot fall between the waiter's look and its sleep.
bool Progress::waitBlockedFor(long target) const {
    std::unique_lock<std::mutex> lock(mMutex);
    mBlockedFor.store(target);
    const bool reached = mReached.wait_for(lock, std::chrono::seconds(600),
                                           [this, target] { return mCount.load() >= target; });
    mBlockedFor.store(std::numeric_limits<long>::max());
    return reached;
}

void Progress::wakeBlockedWaiter() const {
    const std::lock_guard<std::mutex> lock(mMutex);
    mReached.notify_one();
}

Outcome inProcess(const std::function<void()>& work) {
    const threads::CpuClock clock = threads::CpuClock::ofCallingThread();
    const double start = clock.seconds();
    work();
    return {true, clock.seconds() - start};
}

void timeAlone(benchmark::State& state, const Batch& batch, long operations) {
    Totals totals;
    for (auto _ : state) {
        Totals iteration;
        if (!timed(batch, iteration)) {
            skipStalled(state, "the benchmark's work");
            break;
        }
        state.SetIterationTime(iteration.wall);
        totals.wall += iteration.wall;
        totals.consumer += iteration.consumer;
    }
    state.counters["per_op"] = perOperation(totals.wall, state.iterations(), operations);
    state.counters["cpu_per_op"] = perOperation(totals.consumer, state.iterations(), operations);
}

void timeAlongsideFloor(benchmark::State& state, const Batch& figure, long figureOperations,
                        const Batch& floor, long floorOperations) {
    Totals figureTotals;
    Totals floorTotals;
    bool floorFirst = false;
    for (auto _ : state) {
        Totals iteration;
        const bool arrived = floorFirst ? timed(floor, floorTotals) && timed(figure, iteration)
                                        : timed(figure, iteration) && timed(floor, floorTotals);
        if (!arrived) {
            skipStalled(state, "the work of the figure or of its floor");
            break;
        }
        state.SetIterationTime(iteration.wall);
        figureTotals.wall += iteration.wall;
        figureTotals.consumer += iteration.consumer;
        floorFirst = !floorFirst;
    }
    const auto ratio = [](double figurePerOperation, double floorPerOperation) {
        return floorPerOperation > 0 ? figurePerOperation / floorPerOperation : 0.0;
    };
    const auto iterations = state.iterations();
    const double perOp = perOperation(figureTotals.wall, iterations, figureOperations);
    const double cpuPerOp = perOperation(figureTotals.consumer, iterations, figureOperations);
    const double floorPerOp = perOperation(floorTotals.wall, iterations, floorOperations);
    const double floorCpuPerOp = perOperation(floorTotals.consumer, iterations, floorOperations);
    state.counters["per_op"] = perOp;
    state.counters["cpu_per_op"] = cpuPerOp;
    state.counters["floor_per_op"] = floorPerOp;
    state.counters["floor_cpu_per_op"] = floorCpuPerOp;
    state.counters["ratio"] = ratio(perOp, floorPerOp);
    state.counters["cpu_ratio"] = ratio(cpuPerOp, floorCpuPerOp);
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

DroppedTraceLines::DroppedTraceLines() {
    fen::rask::setDroppingTraceLines(true);
}

DroppedTraceLines::~DroppedTraceLines() {
    fen::rask::setDroppingTraceLines(false);
}

} // namespace tarn::bench
