// The module's relay beside the same relay built on Boost alone (PeerRelay.h), trace off: a
// pipelined burst against the peer's burst of as many requests, round trips against as many of
// the peer's. Both arrive at the same controller-state service.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ModuleSession.h"
#include "PeerRelay.h"
#include "Workloads.h"

namespace tarn::bench {

namespace {

void peerPipelined(benchmark::State& state) {
    ModuleSession::waitUntilQuiet();
    PeerRelay::instance();
    timeAlongsideFloor(
        state, [] { return work::relayedBurst(kBurst); }, kBurst, [] { return work::peerBurst(kBurst); },
        kBurst);
}

void peerRoundTrip(benchmark::State& state) {
    ModuleSession::waitUntilQuiet();
    PeerRelay::instance();
    timeAlongsideFloor(
        state, [] { return work::relayedRoundTrips(kRoundTrips); }, kRoundTrips,
        [] { return work::peerRoundTrips(kRoundTrips); }, kRoundTrips);
}

} // namespace

void registerPeerBenchmarks() {
    benchmark::RegisterBenchmark(names::peerPipelined, peerPipelined)->UseManualTime();
    benchmark::RegisterBenchmark(names::peerRoundTrip, peerRoundTrip)->UseManualTime();
}

} // namespace tarn::bench
