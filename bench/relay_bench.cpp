// A client's requestSystemState through the server to the controller-state service (the
// server's task processes EvRequestSystemState, whose reaction posts the request task), each
// timed alongside a floor: a pipelined burst against a burst of as many floor posts (the
// summary sets two floor posts against each request, which makes two tasks) and against the
// composite floor of two floor tasks and the plain chart's two events per request; round trips
// against as many floor round trips.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ModuleSession.h"
#include "Workloads.h"

#include <memory>

namespace tarn::bench {

namespace {

void relayPipelined(benchmark::State& state, const char* levels, bool dropLines) {
    ModuleSession::waitUntilQuiet();
    const TraceLevels trace(levels);
    const auto dropped = dropLines ? std::make_unique<DroppedTraceLines>() : nullptr;
    timeAlongsideFloor(
        state, [] { return work::relayedBurst(kBurst); }, kBurst, [] { return work::floorBurst(kBurst); },
        kBurst);
}

void relayPipelinedComposite(benchmark::State& state) {
    ModuleSession::waitUntilQuiet();
    timeAlongsideFloor(
        state, [] { return work::relayedBurst(kBurst); }, kBurst,
        [] { return work::relayedBurstFloor(kBurst); }, kBurst);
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
    using benchmark::RegisterBenchmark;
    // clang-format off
    RegisterBenchmark(names::relayPipelinedOff, relayPipelined, kTraceOff, false)->UseManualTime();
    RegisterBenchmark(names::relayPipelinedComposite, relayPipelinedComposite)->UseManualTime();
    RegisterBenchmark(names::relayPipelinedOn, relayPipelined, kTraceAll, false)->UseManualTime();
    RegisterBenchmark(names::relayPipelinedDropped, relayPipelined, kTraceAll, true)->UseManualTime();
    RegisterBenchmark(names::relayRoundTripOff, relayRoundTrip, kTraceOff)->UseManualTime();
    RegisterBenchmark(names::relayRoundTripOn, relayRoundTrip, kTraceAll)->UseManualTime();
    // clang-format on
}

} // namespace tarn::bench
