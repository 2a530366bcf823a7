/*
 * Keeps the list of processors that the process may use and derives both pinned positions, the
 * count and the placement text from it. The list is read once, on first use, and the pin functions
 * consult it before they pin, so the narrower mask of a pinned thread never replaces it.
 */
#include "Threads.h"

#include <pthread.h>
#include <sched.h>

#include <vector>

namespace tarn::bench::threads {

namespace {

// The processors this process may use, as it started.
const std::vector<int>& allowed() {
    static const std::vector<int> processors = [] {
        std::vector<int> found;
        cpu_set_t set;
        CPU_ZERO(&set);
        // If the query fails the list stays empty: the count is then 0 and no thread is pinned.
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &set)) {
                    found.push_back(cpu);
                }
            }
        }
        return found;
    }();
    return processors;
}

bool pinnable() {
    return allowed().size() >= 2;
}

// Callers check pinnable() first, as the index needs two entries. Processors 0, 1, 2 and 3 give 2
// here and 3 for the consumer.
int producerProcessor() {
    return allowed()[allowed().size() - 2];
}

int consumerProcessor() {
    return allowed().back();
}

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

} // namespace

void pinProducer() {
    if (pinnable()) {
        pinTo(producerProcessor());
    }
}

void pinConsumer() {
    if (pinnable()) {
        pinTo(consumerProcessor());
    }
}

int processorCount() {
    return static_cast<int>(allowed().size());
}

std::string placement() {
    if (!pinnable()) {
        return "threads not pinned (fewer than two processors)";
    }
    return "producer on processor " + std::to_string(producerProcessor()) + ", consumer on processor " +
           std::to_string(consumerProcessor());
}

CpuClock CpuClock::ofCallingThread() {
    CpuClock clock;
    // Replaces the default id, which means whichever thread reads the clock, with one bound to
    // this thread.
    pthread_getcpuclockid(pthread_self(), &clock.mClock);
    return clock;
}

double CpuClock::seconds() const {
    timespec now{};
    clock_gettime(mClock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace tarn::bench::threads
