// The instruction-count driver: errorhandler-count ROW runs one row of CountRows.h under
// callgrind (./dev count starts it so, one process per row).
//
// Start-up stays out of the figure by the difference of two counts: the driver runs ten bursts
// and dumps callgrind's counts, which also sets them to zero, then ten more and dumps again. The
// second dump is the count at twenty bursts minus the count at ten; the driver prints how many
// operations it covers ("operations N"). A dump covers the thread that asks for it only, so each
// working thread (the module's active object, the peer's scheduler) is asked to dump too, by a
// task of its own. Without callgrind the dumps do nothing, and
// the driver just runs the bursts. errorhandler-count --rows lists the rows (name, figure).
#include "CountRows.h"
#include "ModuleSession.h"
#include "PeerRelay.h"
#include "Workloads.h"

#include <valgrind/callgrind.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr long kBurstsPerDump = 10;

// Dumps on this thread and then on each working thread, waiting (asleep) for each.
void dumpEverywhere(const char* label) {
    using namespace tarn::bench;
    CALLGRIND_DUMP_STATS_AT(label);
    Progress dumped;
    ModuleSession::instance().activeObject().post([label, &dumped] {
        CALLGRIND_DUMP_STATS_AT(label);
        dumped.advance();
    });
    dumped.waitBlockedFor(1);
    if (PeerRelay::running()) {
        PeerRelay::instance().run([label, &dumped] {
            CALLGRIND_DUMP_STATS_AT(label);
            dumped.advance();
        });
        dumped.waitBlockedFor(2);
    }
}

bool runBursts(const tarn::bench::count::Row& row) {
    for (long i = 0; i < kBurstsPerDump; ++i) {
        if (!row.burst()) {
            std::cerr << "errorhandler-count: the work of " << row.name << " did not arrive\n";
            return false;
        }
    }
    return true;
}

int listRows() {
    for (const auto& row : tarn::bench::count::rows()) {
        std::cout << row.name << "\t" << row.figure << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarn::bench;
    if (argc != 2) {
        std::cerr << "usage: errorhandler-count ROW | --rows\n";
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--rows") {
        return listRows();
    }
    const count::Row* row = count::findRow(name);
    if (row == nullptr) {
        std::cerr << "errorhandler-count: no row '" << name << "' (errorhandler-count --rows lists them)\n";
        return 2;
    }
    std::string error;
    if (!ModuleSession::startQuietly(error)) {
        std::cerr << "errorhandler-count: " << error << "\n";
        return 1;
    }
    work::setWaiting(Gate::Waiting::Blocked);
    bool arrived = false;
    {
        const TraceLevels trace(row->levels);
        const auto dropped = row->dropLines ? std::make_unique<DroppedTraceLines>() : nullptr;
        arrived = runBursts(*row);
        dumpEverywhere("ten bursts");
        arrived = arrived && runBursts(*row);
        dumpEverywhere("twenty bursts");
    }
    PeerRelay::finish();
    ModuleSession::finish();
    if (!arrived) {
        return 1;
    }
    std::cout << "operations " << kBurstsPerDump * row->operationsPerBurst << "\n";
    return 0;
}
