// A trace statement at a disabled level, as the chart writes its reactions' lines, alongside an
// empty function called across a library boundary as trace_enabled is.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "empty_call.h"

#include <tarnlang_trace.h>

namespace tarn::bench {

namespace {

void disabledStatement(benchmark::State& state) {
    const TraceLevels trace(kTraceOff);
    int nErrors = 0;
    timeAlongsideFloor(
        state,
        [&nErrors] {
            return inProcess([&nErrors] {
                for (long i = 0; i < kBurst; ++i) {
                    TARN_TRACE(2, "EvErrorAdded [nErrors=%d]", nErrors);
                    benchmark::DoNotOptimize(++nErrors);
                }
            });
        },
        kBurst,
        [&nErrors] {
            return inProcess([&nErrors] {
                for (long i = 0; i < kBurst; ++i) {
                    benchmark::DoNotOptimize(tarn_bench_empty_call(2));
                    benchmark::DoNotOptimize(++nErrors);
                }
            });
        },
        kBurst);
}

} // namespace

void registerTraceBenchmarks() {
    benchmark::RegisterBenchmark(names::traceDisabled, disabledStatement)->UseManualTime();
}

} // namespace tarn::bench
