// The work that the benchmarks time and count, each as one batch that returns once its last
// effect has arrived (false if it did not arrive within ten seconds).
//
// Floor batches run on a bare active object of the runtime (Floor.h); module batches go
// through the loaded module (ModuleSession.h) and wait for what arrives at its far end.
#pragma once

namespace tarn::bench::work {

// A burst: count operations posted one after the other behind a closed gate (Gate.h), then let
// through and awaited together.
bool floorBurst(long count);
bool relayedBurst(long count);

// count operations, each awaited before the next is posted.
bool floorRoundTrips(long count);
bool relayedRoundTrips(long count);

// count error rounds. In each, the error arrives and the state it leads to is awaited, then the
// error goes and the last notification is awaited.
bool floorErrorRounds(long count);
bool moduleErrorRounds(long count);

} // namespace tarn::bench::work
