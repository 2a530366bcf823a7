// The floor alone: the active object's post from another thread, pipelined in a burst and as a
// round trip, and the task traffic of one error round on the bare active object.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "Workloads.h"

namespace tarn::bench {

namespace {

void floorPipelined(benchmark::State& state) {
    timeAlone(
        state, [] { return work::floorBurst(kBurst); }, kBurst);
}

void floorRoundTrip(benchmark::State& state) {
    timeAlone(
        state, [] { return work::floorRoundTrips(kRoundTrips); }, kRoundTrips);
}

void floorErrorRound(benchmark::State& state) {
    timeAlone(
        state, [] { return work::floorErrorRounds(kRounds); }, kRounds);
}

} // namespace

void registerFloorBenchmarks() {
    benchmark::RegisterBenchmark(names::floorPipelined, floorPipelined)->UseManualTime();
    benchmark::RegisterBenchmark(names::floorRoundTrip, floorRoundTrip)->UseManualTime();
    benchmark::RegisterBenchmark(names::floorErrorRound, floorErrorRound)->UseManualTime();
}

} // namespace tarn::bench
