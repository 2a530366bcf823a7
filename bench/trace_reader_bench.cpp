// The trace-log reader over one million lines, read as ten logs of 100,000 lines each
// (TraceLogReading.h). Each line of the figure is one line of a log. Beside it, the same
// reading with the layout given as a pattern (--format), and with the trace-event file written
// (--trace-json), each timed alongside the plain reading.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "TraceLogReading.h"

namespace tarn::bench {

namespace {

constexpr long kLinesPerLog = 100000;
constexpr long kLogs = 10;

Batch reading(work::LogReading how) {
    return [how] { return work::readTraceLogs(how, kLinesPerLog, kLogs); };
}

void millionLines(benchmark::State& state) {
    timeAlone(state, reading(work::LogReading::Plain), kLinesPerLog * kLogs);
}

void millionLinesFormat(benchmark::State& state) {
    timeAlongsideFloor(state, reading(work::LogReading::Format), kLinesPerLog * kLogs,
                       reading(work::LogReading::Plain), kLinesPerLog * kLogs);
}

void millionLinesTraceJson(benchmark::State& state) {
    timeAlongsideFloor(state, reading(work::LogReading::TraceJson), kLinesPerLog * kLogs,
                       reading(work::LogReading::Plain), kLinesPerLog * kLogs);
}

} // namespace

void registerTraceReaderBenchmarks() {
    benchmark::RegisterBenchmark(names::traceReaderMillionLines, millionLines)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(names::traceReaderFormat, millionLinesFormat)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(names::traceReaderTraceJson, millionLinesTraceJson)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
}

} // namespace tarn::bench
