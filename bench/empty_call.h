// An empty function in a shared library of its own: the floor for a trace statement at a
// disabled level, which costs one call of trace_enabled in the trace library. Both calls cross
// a library boundary in the same way (C linkage, an int in, an int out).
#pragma once

#include <tarn/iface/Export.h>

#if defined(TARN_BUILDING_BENCH_EMPTY)
#define TARN_BENCH_EMPTY_API TARN_EXPORT
#else
#define TARN_BENCH_EMPTY_API TARN_IMPORT
#endif

extern "C" TARN_BENCH_EMPTY_API int tarn_bench_empty_call(int level);
