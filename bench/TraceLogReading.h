// The trace-log reader's workload, which the benchmarks time and the count driver counts: a log
// of error rounds of the module at levels 1 to 3 with another component's record after every
// second line, read as errorhandler-trace reads a device's log, with the summary and the
// findings gathered, plainly, with the layout given as a pattern (--format), or with the
// trace-event file written (--trace-json) to a stream that drops it.
#pragma once

#include "BenchSupport.h"

namespace tarn::bench::work {

enum class LogReading { Plain, Format, TraceJson };

// logs copies of a log of linesPerLog lines (each copy a log of its own), read in one analysis.
Outcome readTraceLogs(LogReading reading, long linesPerLog, long logs);

} // namespace tarn::bench::work
