// One error round through the whole module: the first set reports an error of the counted
// type, the client answers prepareForOff with preparedForOff, and once the client has heard the
// error state's system state the set reports an empty list; the round ends with the client's
// last notifySystemState. Timed alongside the same round's tasks on the bare active object.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ModuleSession.h"
#include "Workloads.h"

namespace tarn::bench {

namespace {

void errorRound(benchmark::State& state, const char* levels) {
    ModuleSession::waitUntilQuiet();
    const TraceLevels trace(levels);
    timeAlongsideFloor(
        state, [] { return work::moduleErrorRounds(kRounds); }, kRounds,
        [] { return work::floorErrorRounds(kRounds); }, kRounds);
}

} // namespace

void registerErrorRoundBenchmarks() {
    benchmark::RegisterBenchmark(names::errorRoundOff, errorRound, kTraceOff)->UseManualTime();
    benchmark::RegisterBenchmark(names::errorRoundOn, errorRound, kTraceAll)->UseManualTime();
}

} // namespace tarn::bench
