// Counts the heap allocations that the whole process makes while counting is on.
//
// The benchmark binary replaces the global operator new; the module library and the platform's
// libraries allocate through it too, so one count covers every thread and every binary. The
// replacement costs one relaxed load while counting is off, so the timed benchmarks are not
// disturbed.
#pragma once

namespace tarn::bench::heap {

void startCounting();
// Stops counting and returns the number of allocations since startCounting.
long stopCounting();

} // namespace tarn::bench::heap
