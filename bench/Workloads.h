// The work that the benchmarks time and count, each as one batch that returns once its last
// effect has arrived (not arrived if it did not within ten seconds), with the processor time
// that the working thread spent on it.
//
// Floor batches run on the module's active object with tasks that do nothing (Floor.h); module
// batches go through the loaded module (ModuleSession.h) and wait for what arrives at its far
// end; peer batches go through the Boost peer (PeerRelay.h) to the same far end.
#pragma once

#include "BenchSupport.h"
#include "Gate.h"

namespace tarn::bench::work {

// How a batch waits for its work: spinning (the timed benchmarks, the default) or asleep (the
// instruction counts). Set before the first batch.
void setWaiting(Gate::Waiting waiting);

// A burst: count operations posted one after the other behind a closed gate (Gate.h), then let
// through and awaited together.
Outcome floorBurst(long count);
Outcome relayedBurst(long count);
Outcome peerBurst(long count);
// What a relayed request cannot do without, count times: a burst of two floor tasks per
// request, the second of which makes the request on the controller-state service (Floor.h),
// then the request's events through the plain chart (PlainRelay.h) in process.
Outcome relayedBurstFloor(long count);

// count operations, each awaited before the next is posted.
Outcome floorRoundTrips(long count);
Outcome relayedRoundTrips(long count);
Outcome peerRoundTrips(long count);

// count error rounds. In each, the error arrives and the state it leads to is awaited, then the
// error goes and the last notification is awaited.
Outcome floorErrorRounds(long count);
Outcome moduleErrorRounds(long count);

} // namespace tarn::bench::work
