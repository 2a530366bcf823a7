// What the benchmarks share: how a benchmark waits for work on another thread, how it times a
// batch of work and its floor, and the trace levels it runs with.
//
// Work posted to an active object is awaited by spinning on a counter that the last step of
// the work advances, so that waking the benchmark's own thread costs nothing and every figure
// measures the same way: the floor as much as the module.
//
// A figure and its floor are timed alternately, batch by batch, in the same benchmark: the
// machine's load then weighs on both alike, and their ratio holds still from run to run where
// figures taken seconds apart would not. Each timed batch follows an untimed one of its own
// kind, so that it does not pay for the caches and the allocator state that the other left.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

namespace tarn::bench {

// Operations per batch: posted one after the other (or made in process), round trips, error
// rounds. A batch of round trips keeps the active object's thread as busy as a stream of them
// would; timing single round trips alternately with the floor's would let both threads fall
// asleep in between and measure their wake-up instead.
inline constexpr long kBurst = 10000;
inline constexpr long kRoundTrips = 100;
inline constexpr long kRounds = 50;

// A counter advanced by one thread and awaited by another, spinning or blocked. It sits on cache
// lines of its own, so that advancing it does not slow down the readers of whatever lies beside.
class alignas(64) Progress {
public:
    // Called by the one thread that advances it. Only where waiters may block does it look at
    // their target, after a store that the waiter is sure to see: the spinning waiters' figures
    // keep a plain release store.
    void advance() {
        const long reached = mCount.load(std::memory_order_relaxed) + 1;
        if (!mBlockedWaitsAllowed.load(std::memory_order_relaxed)) {
            mCount.store(reached, std::memory_order_release);
            return;
        }
        mCount.store(reached);
        if (reached >= mBlockedFor.load()) {
            wakeBlockedWaiter();
        }
    }
    // Lets waitBlockedFor be used from now on; before the work that it waits for is posted.
    static void allowBlockedWaits() { mBlockedWaitsAllowed.store(true); }
    long count() const { return mCount.load(std::memory_order_acquire); }

    // Spins until the count reaches target; false if it did not within ten seconds.
    bool waitFor(long target) const;
    // The same, looking only every microsecond or so: while a burst runs, a look at every
    // advance would pull the counter's cache line away from the advancing thread each time and
    // slow it down by as much as the two threads are apart.
    bool waitQuietlyFor(long target) const;
    // The same, asleep (after allowBlockedWaits): for the instruction counts, where a spinning
    // waiter would add its own spins to the figures. One waiter at a time.
    bool waitBlockedFor(long target) const;

private:
    void wakeBlockedWaiter() const;

    static inline std::atomic<bool> mBlockedWaitsAllowed{false};

    std::atomic<long> mCount{0};
    // The count that the blocked waiter waits for; no waiter: the largest long.
    mutable std::atomic<long> mBlockedFor{std::numeric_limits<long>::max()};
    mutable std::mutex mMutex;
    mutable std::condition_variable mReached;
};

// What one batch of work gives back: whether its work arrived (within ten seconds), and the
// processor time that the thread which ran the work spent on it (the calling thread's, for work
// done in process).
struct Outcome {
    bool arrived = false;
    double consumerSeconds = 0;
};

// One batch of work.
using Batch = std::function<Outcome()>;

// Runs work on the calling thread and measures that thread's processor time.
Outcome inProcess(const std::function<void()>& work);

// Times batch in each iteration (register with UseManualTime). Reports the counters "per_op",
// the wall-clock time of one of its operations in seconds, and "cpu_per_op", the working
// thread's processor time per operation.
void timeAlone(benchmark::State& state, const Batch& batch, long operations);

// Times figure and floor alternately, the order swapped from one iteration to the next
// (register with UseManualTime; the iteration's time is the figure's). Reports "per_op" and
// "cpu_per_op" for the figure and "floor_per_op" and "floor_cpu_per_op" for the floor, each per
// one of its own operations, and "ratio" and "cpu_ratio", the one over the other, so that a
// repeated benchmark's ratio is the median of ratios taken in the same repetition rather than a
// ratio of medians from different ones.
void timeAlongsideFloor(benchmark::State& state, const Batch& figure, long figureOperations,
                        const Batch& floor, long floorOperations);

// Ends a benchmark whose work did not arrive.
void skipStalled(benchmark::State& state, const std::string& what);

// The trace levels a benchmark runs with; no level is enabled outside such a scope. Every line
// goes to a sink that discards it (installed by main).
class TraceLevels {
public:
    explicit TraceLevels(const std::string& levels);
    ~TraceLevels();
    TraceLevels(const TraceLevels&) = delete;
    TraceLevels& operator=(const TraceLevels&) = delete;
};

// While it lives, the trace library drops every trace line at once, unformatted
// (fen::rask::setDroppingTraceLines): what tracing then costs is the module's own share.
class DroppedTraceLines {
public:
    DroppedTraceLines();
    ~DroppedTraceLines();
    DroppedTraceLines(const DroppedTraceLines&) = delete;
    DroppedTraceLines& operator=(const DroppedTraceLines&) = delete;
};

inline constexpr char kTraceOff[] = "none";
inline constexpr char kTraceAll[] = "1,2,3";

} // namespace tarn::bench
