// Heap allocations per operation, all threads and binaries together: per floor post and per
// floor error round, per relayed request (in a burst and awaited one by one) and per error round
// through the module.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "HeapCounter.h"
#include "ModuleSession.h"
#include "Workloads.h"

#include <memory>

namespace tarn::bench {

namespace {

// Rounds in one counted batch; the total is divided by it again, so changing it alters the
// averaging and not the unit.
constexpr long kCountedRounds = 1000;

// Runs batch in each iteration while counting, and reports the allocations per operation as
// the counter "allocations".
void countAllocations(benchmark::State& state, const Batch& batch, long operations) {
    // The count covers all threads, so work left over from an earlier benchmark would otherwise be
    // charged to this one.
    ModuleSession::waitUntilQuiet();
    long allocations = 0;
    for (auto _ : state) {
        // Counting is on only while the batch runs, which keeps the benchmark loop's own
        // allocations out.
        heap::startCounting();
        const bool arrived = batch().arrived;
        allocations += heap::stopCounting();
        if (!arrived) {
            skipStalled(state, "the counted work");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    // With 3 iterations of 1000 operations, 6000 allocations give 6000 / 3 / 1000 = 2 per
    // operation. The test avoids a division by zero when no iteration ran.
    state.counters["allocations"] =
        iterations > 0 ? static_cast<double>(allocations) / iterations / static_cast<double>(operations)
                       : 0.0;
}

void floorPost(benchmark::State& state) {
    countAllocations(
        state, [] { return work::floorBurst(kBurst); }, kBurst);
}

void floorErrorRound(benchmark::State& state) {
    countAllocations(
        state, [] { return work::floorErrorRounds(kCountedRounds); }, kCountedRounds);
}

// Both guards are set up before counting starts and last until it has ended, so creating and
// removing them adds nothing to the figure. Without dropLines the second is just a null pointer.
void relay(benchmark::State& state, const char* levels, bool dropLines) {
    const TraceLevels trace(levels);
    const auto dropped = dropLines ? std::make_unique<DroppedTraceLines>() : nullptr;
    countAllocations(
        state, [] { return work::relayedBurst(kBurst); }, kBurst);
}

// Each request awaited before the next: every one finds the handler's queue empty.
void relayRoundTrip(benchmark::State& state) {
    countAllocations(
        state, [] { return work::relayedRoundTrips(kCountedRounds); }, kCountedRounds);
}

void errorRound(benchmark::State& state, const char* levels) {
    const TraceLevels trace(levels);
    countAllocations(
        state, [] { return work::moduleErrorRounds(kCountedRounds); }, kCountedRounds);
}

} // namespace

void registerAllocationBenchmarks() {
    constexpr int kIterations = 3;
    benchmark::RegisterBenchmark(names::allocFloorPost, floorPost)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocFloorErrorRound, floorErrorRound)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocRelayOff, relay, kTraceOff, false)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocRelayRoundTrip, relayRoundTrip)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocRelayOn, relay, kTraceAll, false)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocRelayDropped, relay, kTraceAll, true)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocErrorRoundOff, errorRound, kTraceOff)->Iterations(kIterations);
    benchmark::RegisterBenchmark(names::allocErrorRoundOn, errorRound, kTraceAll)->Iterations(kIterations);
}

} // namespace tarn::bench
