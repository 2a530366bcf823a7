// A client's requestSystemState through the server to the controller-state service (the
// server's task processes EvRequestSystemState, whose reaction posts the request task), each
// timed alongside the floor: a pipelined burst against a burst of as many floor posts (the
// summary sets two floor posts against each request, which makes two tasks), round trips against
// as many floor round trips.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ModuleSession.h"
#include "Workloads.h"

namespace tarn::bench {

namespace {

void relayPipelined(benchmark::State& state, const char* levels) {
    ModuleSession::waitUntilQuiet();
    const TraceLevels trace(levels);
    timeAlongsideFloor(
        state, [] { return work::relayedBurst(kBurst); }, kBurst, [] { return work::floorBurst(kBurst); },
        kBurst);
}

void relayRoundTrip(benchmark::State& state, const char* levels) {
    ModuleSession::waitUntilQuiet();
    const TraceLevels trace(levels);
    timeAlongsideFloor(
        state, [] { return work::relayedRoundTrips(kRoundTrips); }, kRoundTrips,
        [] { return work::floorRoundTrips(kRoundTrips); }, kRoundTrips);
}

} // namespace

void registerRelayBenchmarks() {
    benchmark::RegisterBenchmark(names::relayPipelinedOff, relayPipelined, kTraceOff)->UseManualTime();
    benchmark::RegisterBenchmark(names::relayPipelinedOn, relayPipelined, kTraceAll)->UseManualTime();
    benchmark::RegisterBenchmark(names::relayRoundTripOff, relayRoundTrip, kTraceOff)->UseManualTime();
    benchmark::RegisterBenchmark(names::relayRoundTripOn, relayRoundTrip, kTraceAll)->UseManualTime();
}

} // namespace tarn::bench
