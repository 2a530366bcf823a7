#include "Soak.h"

#include "BenchSupport.h"
#include "HeapCounter.h"
#include "ModuleSession.h"

#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace tarn::bench {

namespace {

using namespace dvcprx::dalt_mirel;

// Must be a multiple of kBurst: relayRequests sends whole bursts and drops a remainder, while the
// final comparison expects this exact number.
constexpr long kSoakRequests = 10'000'000;
constexpr long kSoakRounds = 1'000'000;
constexpr long kRoundsBetweenLooks = 100'000;
constexpr long kMemoryLimit = 1024; // kB

// What the controller-state service receives, counted by kind.
struct ControllerCalls {
    Progress standbyRequests;
    Progress serviceRequests;
    Progress otherRequests;
    Progress reboots;
};

ControllerCalls gController;

void countControllerCall(const ConnectorCall& call) {
    if (call.kind == ConnectorCall::Kind::RequestEngineReboot) {
        gController.reboots.advance();
    } else if (call.kind == ConnectorCall::Kind::RequestSystemState) {
        // States other than these two are counted as well, so that an unexpected request shows up
        // against an expected count of zero.
        Progress& requests = call.state == SystemStateStandby   ? gController.standbyRequests
                             : call.state == SystemStateService ? gController.serviceRequests
                                                                : gController.otherRequests;
        requests.advance();
    }
}

// The process's resident memory in kB (VmRSS).
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    // Reading by whitespace splits the line into the label, the number and the unit, so the number
    // is the next item after the label.
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    // Reached when the file can't be opened or has no such field.
    return 0;
}

class MemoryWatch {
public:
    // Growth is counted from here on.
    void setBaseline() {
        mBaseline = residentKilobytes();
        mPeakGrowth = 0;
    }
    // Shrinking is ignored: with a baseline of 50000 kB, looks at 50300 and then 50100 leave a
    // peak growth of 300 kB.
    void look() { mPeakGrowth = std::max(mPeakGrowth, residentKilobytes() - mBaseline); }
    long baseline() const { return mBaseline; }
    long peakGrowth() const { return mPeakGrowth; }

private:
    long mBaseline = 0;
    long mPeakGrowth = 0;
};

// The heap allocations of the requests after the first million, every thread's.
long gSteadyAllocations = 0;

// After the first million requests the memory's baseline is taken, and the heap allocations
// are counted from there on; the memory is looked at after each further million.
bool relayRequests(ModuleSession& module, long count, MemoryWatch& memory) {
    constexpr long kBurstsPerMillion = 1'000'000 / kBurst;
    for (long burst = 0; burst < count / kBurst; ++burst) {
        const long target = gController.standbyRequests.count() + kBurst;
        for (long i = 0; i < kBurst; ++i) {
            module.server().requestSystemState(SystemStateStandby);
        }
        if (!gController.standbyRequests.waitQuietlyFor(target)) {
            heap::stopCounting();
            return false;
        }
        // Reading the memory's figure allocates (a file buffer); it is left out of the count.
        if (burst + 1 == kBurstsPerMillion) {
            memory.setBaseline();
            heap::startCounting();
        } else if ((burst + 1) % kBurstsPerMillion == 0) {
            gSteadyAllocations += heap::stopCounting();
            memory.look();
            heap::startCounting();
        }
    }
    gSteadyAllocations += heap::stopCounting();
    return true;
}

bool errorRounds(ModuleSession& module, long count, MemoryWatch& memory) {
    const Progress& notifications = module.clientCalls().notifications;
    for (long round = 0; round < count; ++round) {
        // Entering the error state and leaving it each notify the client once.
        const long target = notifications.count() + 2;
        module.reportError();
        module.reportNoError();
        // Just the notifications are awaited here. The round's other calls may still be under way,
        // which is why runSoak waits for quiet before it compares the totals.
        if (!notifications.waitFor(target)) {
            return false;
        }
        if ((round + 1) % kRoundsBetweenLooks == 0) {
            memory.look();
        }
    }
    return true;
}

struct Expected {
    const char* call;
    // A reference, so the count is read when the row is compared and not when the table is built.
    const Progress& arrived;
    long expected;
};

bool allArrivedOnce(const ModuleSession& module, std::ostream& out) {
    const ModuleSession::ClientCalls& client = module.clientCalls();
    // Each round asks for the service state, then on leaving the error for the last request
    // (standby) and an engine reboot; the client hears prepareForOff, both setErrorPresent and
    // two system states.
    // clang-format off
    const Expected expected[] = {
        {"controller requestSystemState SystemStateStandby", gController.standbyRequests, kSoakRequests + kSoakRounds},
        {"controller requestSystemState SystemStateService", gController.serviceRequests, kSoakRounds},
        {"controller requestSystemState, any other state", gController.otherRequests, 0},
        {"controller requestEngineReboot", gController.reboots, kSoakRounds},
        {"client prepareForOff", client.prepareForOff, kSoakRounds},
        {"client setErrorPresent true", client.errorPresent, kSoakRounds},
        {"client setErrorPresent false", client.errorGone, kSoakRounds},
        {"client notifySystemState", client.notifications, 2 * kSoakRounds},
        {"client softswitchUnconsumed", client.softswitchUnconsumed, 0},
        {"client notifyDeviceState", client.deviceStates, 0},
    };
    // clang-format on
    bool exact = true;
    for (const Expected& call : expected) {
        const bool same = call.arrived.count() == call.expected;
        out << "  " << call.call << ": " << call.arrived.count() << " of " << call.expected
            << (same ? "" : "  LOST OR DOUBLED") << "\n";
        // Accumulated without leaving the loop, so the report lists all the rows even after a
        // mismatch. Standby, for instance, must reach 10,000,000 + 1,000,000 = 11,000,000.
        exact = exact && same;
    }
    return exact;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool runSoak(std::ostream& out) {
    ModuleSession& module = ModuleSession::instance();
    ModuleSession::waitUntilQuiet();
    // The soak counts every kind of call itself; the benchmarks' counter is not needed here.
    setConnectorCallObserver(countControllerCall);
    MemoryWatch memory;
    const auto start = std::chrono::steady_clock::now();

    out << "soak: " << kSoakRequests << " relayed requests, " << kSoakRounds << " error rounds\n";
    const bool relayed = relayRequests(module, kSoakRequests, memory);
    const double relayTime = secondsSince(start);
    const bool rounds = relayed && errorRounds(module, kSoakRounds, memory);
    ModuleSession::waitUntilQuiet();
    memory.look();
    setConnectorCallObserver({});
    if (!relayed || !rounds) {
        out << "soak: the module's calls stopped arriving (waited ten seconds)\n";
        return false;
    }
    out << "  requests took " << relayTime << " s, the rounds " << secondsSince(start) - relayTime << " s\n";
    const bool exact = allArrivedOnce(module, out);
    const bool small = memory.peakGrowth() < kMemoryLimit;
    out << "  resident memory after the first million requests: " << memory.baseline()
        << " kB; largest growth after it: " << memory.peakGrowth() << " kB (limit " << kMemoryLimit << " kB) "
        << (small ? "met" : "MISSED") << "\n";
    const bool noHeap = gSteadyAllocations == 0;
    out << "  heap allocations in the requests after the first million: " << gSteadyAllocations
        << " (limit 0) " << (noHeap ? "met" : "MISSED") << "\n";
    out << "soak: " << (exact ? "every call arrived exactly once" : "calls were lost or doubled") << "\n";
    return exact && small && noHeap;
}

} // namespace tarn::bench
