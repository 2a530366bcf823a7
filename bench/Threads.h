// Where the benchmark's threads run, and how much processor time a thread has spent.
//
// The thread that posts (the benchmark's own) and the thread that runs the work (the module's
// active object, which the floor shares, or the Boost peer's scheduler) are each pinned to a
// processor of their own when the process may use at least two: the last two it may use, so
// that a run finds them on the same processors as the run before. A consumer's processor time
// (CLOCK_THREAD_CPUTIME_ID of that thread, read from the posting thread) counts only what it
// worked, not how long it took to wake, which moves with the scheduler from run to run.
#pragma once

#include <time.h>

#include <string>

namespace tarn::bench::threads {

// Pins the calling thread to the posting (producer) or the working (consumer) processor; does
// nothing where the process may use fewer than two.
void pinProducer();
void pinConsumer();
// How many processors the process may use, as it started.
int processorCount();
// "producer on processor 13, consumer on processor 14", or why the threads are not pinned.
std::string placement();

// The processor time of one thread, readable from any thread while that thread lives.
class CpuClock {
public:
    static CpuClock ofCallingThread();
    double seconds() const;

private:
    clockid_t mClock = CLOCK_THREAD_CPUTIME_ID;
};

} // namespace tarn::bench::threads
