// The statechart alone, in process: process_event of an EvRequestSystemState in NoErrorPresent
// on the real machine (the chart double's, over a silent owner that keeps nothing), alongside
// the same events through the plain chart (PlainRelay.h) without the logged base, and, with
// levels 1 to 3 on and every line dropped by the trace library at once, alongside the real
// machine with trace off. Each event stores the state and posts iEvReqState, whose reaction
// calls the owner's requestSystemState.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "PlainRelay.h"

#include <errorstate.h>

#include <memory>

namespace tarn::bench {

namespace {

using namespace dvcprx::dalt_mirel;

constexpr long kEvents = 1000;

template <class Machine, class Event> Batch events(Machine& machine) {
    return [&machine] {
        return inProcess([&machine] {
            for (long i = 0; i < kEvents; ++i) {
                machine.process_event(Event(SystemStateStandby));
            }
        });
    };
}

void chart(benchmark::State& state, const char* levels) {
    ErrorHandlerStateMachine logged(std::make_shared<RecordingOwner>(RecordingOwner::Mode::Silent));
    logged.initiate();
    PlainRelay plain(std::make_shared<RecordingOwner>(RecordingOwner::Mode::Silent));
    plain.initiate();
    const TraceLevels trace(levels);
    timeAlongsideFloor(state, events<ErrorHandlerStateMachine, EvRequestSystemState>(logged), kEvents,
                       events<PlainRelay, relay::ModuleEvents::EvRequestSystemState>(plain), kEvents);
}

void chartWithLinesDropped(benchmark::State& state) {
    ErrorHandlerStateMachine logged(std::make_shared<RecordingOwner>(RecordingOwner::Mode::Silent));
    logged.initiate();
    const Batch traced = events<ErrorHandlerStateMachine, EvRequestSystemState>(logged);
    timeAlongsideFloor(
        state,
        [&traced] {
            const TraceLevels trace(kTraceAll);
            const DroppedTraceLines dropped;
            return traced();
        },
        kEvents, traced, kEvents);
}

} // namespace

void registerChartBenchmarks() {
    benchmark::RegisterBenchmark(names::chartOff, chart, kTraceOff)->UseManualTime();
    benchmark::RegisterBenchmark(names::chartOn, chart, kTraceAll)->UseManualTime();
    benchmark::RegisterBenchmark(names::chartDropped, chartWithLinesDropped)->UseManualTime();
}

} // namespace tarn::bench
