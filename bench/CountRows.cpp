/*
 * Builds the fixed table that pairs each operation to be counted with its label, its trace
 * settings and a callable that runs one burst of it. Small adapters turn the shared workloads, the
 * in-process charts and the trace log reading into the same shape, a function that takes nothing
 * and returns whether the work arrived. Building the table runs none of these workloads; a burst
 * runs only when its callable is invoked. The charts are likewise fetched inside the burst.
 */
#include "CountRows.h"

#include "BenchSupport.h"
#include "PlainRelay.h"
#include "TraceLogReading.h"
#include "Workloads.h"

#include <errorstate.h>

#include <memory>

namespace tarn::bench::count {

namespace {

using namespace dvcprx::dalt_mirel;

// Each of these counts is used twice in a row of the table, as operationsPerBurst and as the count
// given to the work. The two must stay equal, or a figure per operation would be wrong.
constexpr long kRoundTripsPerBurst = 1000;
constexpr long kRoundsPerBurst = 100;
constexpr long kTraceLogLines = 10000;

// The module's chart on its logged base, in process, over the chart double's silent owner.
ErrorHandlerStateMachine& loggedChart() {
    static ErrorHandlerStateMachine machine(std::make_shared<RecordingOwner>(RecordingOwner::Mode::Silent));
    // The comma expression turns the call into a value for a static, so the chart is initiated
    // once, on the first call, after the machine above it has been constructed. Later calls return
    // the same running chart.
    static const bool initiated = (machine.initiate(), true);
    static_cast<void>(initiated);
    return machine;
}

// Captures the accessor function and not the chart, so that the chart is first built when a burst
// runs. Each of the kBurst passes constructs its event anew, so the event's construction is part
// of the count.
template <class Machine, class Event> std::function<bool()> events(Machine& (*machine)()) {
    return [machine] {
        Machine& chart = machine();
        for (long i = 0; i < kBurst; ++i) {
            chart.process_event(Event(SystemStateStandby));
        }
        // Nothing is awaited here, so the burst has no way to report a stall.
        return true;
    };
}

// Fixes the count and keeps only the arrival flag of the outcome; the processor time is dropped,
// since these rows are measured in instructions.
template <class Work> std::function<bool()> batch(Work work, long count) {
    return [work, count] { return work(count).arrived; };
}

std::function<bool()> traceLog(work::LogReading reading) {
    return [reading] { return work::readTraceLogs(reading, kTraceLogLines, 1).arrived; };
}

} // namespace

const std::vector<Row>& rows() {
    // The entries are positional: name, figure, operations, levels, dropLines, burst. The rows
    // relay_dropped and relay_formatted run the same work at the same levels and differ in
    // dropLines alone, so their difference is the cost of the lines that are not dropped.
    static const std::vector<Row> table{
        {"floor_post", "one floor post", kBurst, kTraceOff, false, batch(work::floorBurst, kBurst)},
        {"composite_floor",
         "composite floor: 2 floor tasks (one a controller request) + the plain chart's 2 events", kBurst,
         kTraceOff, false, batch(work::relayedBurstFloor, kBurst)},
        {"plain_chart", "plain chart, event pair", kBurst, kTraceOff, false,
         events<PlainRelay, relay::ModuleEvents::EvRequestSystemState>(&PlainRelay::instance)},
        {"chart", "chart on its logged base, one event, trace off", kBurst, kTraceOff, false,
         events<ErrorHandlerStateMachine, EvRequestSystemState>(&loggedChart)},
        {"relay", "relay requestSystemState, trace off", kBurst, kTraceOff, false,
         batch(work::relayedBurst, kBurst)},
        {"peer", "Boost peer relay (fifo_scheduler)", kBurst, kTraceOff, false,
         batch(work::peerBurst, kBurst)},
        {"relay_dropped", "relay, levels 1-3, lines dropped", kBurst, kTraceAll, true,
         batch(work::relayedBurst, kBurst)},
        {"relay_formatted", "relay, levels 1-3, lines formatted", kBurst, kTraceAll, false,
         batch(work::relayedBurst, kBurst)},
        {"floor_round_trip", "floor post, round trip", kRoundTripsPerBurst, kTraceOff, false,
         batch(work::floorRoundTrips, kRoundTripsPerBurst)},
        {"relay_round_trip", "relay requestSystemState, round trip, trace off", kRoundTripsPerBurst,
         kTraceOff, false, batch(work::relayedRoundTrips, kRoundTripsPerBurst)},
        {"floor_error_round", "an error round's tasks on the bare active object", kRoundsPerBurst, kTraceOff,
         false, batch(work::floorErrorRounds, kRoundsPerBurst)},
        {"error_round", "error round, trace off", kRoundsPerBurst, kTraceOff, false,
         batch(work::moduleErrorRounds, kRoundsPerBurst)},
        {"trace_reader", "trace reader, one line, built-in layout", kTraceLogLines, kTraceOff, false,
         traceLog(work::LogReading::Plain)},
        {"trace_reader_format", "trace reader, one line, the built-in layout as a pattern (--format)",
         kTraceLogLines, kTraceOff, false, traceLog(work::LogReading::Format)},
        {"trace_reader_json", "trace reader, one line, trace-event file written (--trace-json)",
         kTraceLogLines, kTraceOff, false, traceLog(work::LogReading::TraceJson)},
    };
    return table;
}

// Compares the text of the whole name, case included, and returns the first match. The pointer
// leads into the static table, so it stays valid while the program runs and is not the caller's to
// delete.
const Row* findRow(const std::string& name) {
    for (const Row& row : rows()) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tarn::bench::count
