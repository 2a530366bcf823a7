// The statechart alone: process_event of an EvRequestSystemState in NoErrorPresent, on the
// real machine (the chart double's, over a silent owner that keeps nothing) alongside the
// plain copy without the logged base. Each event stores the state and posts iEvReqState, whose
// reaction calls the owner's requestSystemState.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "plain_chart.h"

#include <errorstate.h>

#include <memory>

namespace tarn::bench {

namespace {

using namespace dvcprx::dalt_mirel;

constexpr long kEvents = 1000;

void chart(benchmark::State& state, const char* levels) {
    ErrorHandlerStateMachine logged(std::make_shared<ErrorHandler>(ErrorHandler::Mode::Silent));
    logged.initiate();
    plain::PlainMachine plainMachine(std::make_shared<ErrorHandler>(ErrorHandler::Mode::Silent));
    plainMachine.initiate();
    const TraceLevels trace(levels);
    timeAlongsideFloor(
        state,
        [&logged] {
            for (long i = 0; i < kEvents; ++i) {
                logged.process_event(EvRequestSystemState(SystemStateStandby));
            }
            return true;
        },
        kEvents,
        [&plainMachine] {
            for (long i = 0; i < kEvents; ++i) {
                plainMachine.process_event(plain::EvRequestSystemState(SystemStateStandby));
            }
            return true;
        },
        kEvents);
}

} // namespace

void registerChartBenchmarks() {
    benchmark::RegisterBenchmark(names::chartOff, chart, kTraceOff)->UseManualTime();
    benchmark::RegisterBenchmark(names::chartOn, chart, kTraceAll)->UseManualTime();
}

} // namespace tarn::bench
