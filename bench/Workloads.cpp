#include "Workloads.h"

#include "Floor.h"
#include "Gate.h"
#include "ModuleSession.h"

namespace tarn::bench::work {

namespace {

using dvcprx::dalt_mirel::SystemStateStandby;

bool floorPost(Floor& floor) {
    const long target = floor.progress().count() + 1;
    floor.post();
    return floor.progress().waitFor(target);
}

bool relayedRequest(ModuleSession& module) {
    const long target = module.requestsArrived().count() + 1;
    module.server().requestSystemState(SystemStateStandby);
    return module.requestsArrived().waitFor(target);
}

} // namespace

bool floorBurst(long count) {
    Floor& floor = Floor::instance();
    Gate gate;
    gate.close(floor.activeObject());
    const long target = floor.progress().count() + count;
    for (long i = 0; i < count; ++i) {
        floor.post();
    }
    gate.open();
    return floor.progress().waitQuietlyFor(target);
}

bool relayedBurst(long count) {
    ModuleSession& module = ModuleSession::instance();
    Gate gate;
    gate.close(module.activeObject());
    const long target = module.requestsArrived().count() + count;
    for (long i = 0; i < count; ++i) {
        module.server().requestSystemState(SystemStateStandby);
    }
    gate.open();
    return module.requestsArrived().waitQuietlyFor(target);
}

bool floorRoundTrips(long count) {
    Floor& floor = Floor::instance();
    for (long i = 0; i < count; ++i) {
        if (!floorPost(floor)) {
            return false;
        }
    }
    return true;
}

bool relayedRoundTrips(long count) {
    ModuleSession& module = ModuleSession::instance();
    for (long i = 0; i < count; ++i) {
        if (!relayedRequest(module)) {
            return false;
        }
    }
    return true;
}

bool floorErrorRounds(long count) {
    Floor& floor = Floor::instance();
    for (long i = 0; i < count; ++i) {
        const long arrived = floor.progress().count() + 1;
        floor.postErrorArrival();
        if (!floor.progress().waitFor(arrived)) {
            return false;
        }
        floor.postErrorRemoval();
        if (!floor.progress().waitFor(arrived + 1)) {
            return false;
        }
    }
    return true;
}

bool moduleErrorRounds(long count) {
    ModuleSession& module = ModuleSession::instance();
    for (long i = 0; i < count; ++i) {
        const long present = module.notificationsArrived().count() + 1;
        module.reportError();
        if (!module.notificationsArrived().waitFor(present)) {
            return false;
        }
        module.reportNoError();
        if (!module.notificationsArrived().waitFor(present + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace tarn::bench::work
