#include "Workloads.h"

#include "Floor.h"
#include "ModuleSession.h"

namespace tarn::bench::work {

namespace {

using dvcprx::dalt_mirel::SystemStateStandby;

} // namespace

bool floorPosts(long count) {
    Floor& floor = Floor::instance();
    const long target = floor.progress().count() + count;
    for (long i = 0; i < count; ++i) {
        floor.post();
    }
    return floor.progress().waitFor(target);
}

bool relayedRequests(long count) {
    ModuleSession& module = ModuleSession::instance();
    const long target = module.requestsArrived().count() + count;
    for (long i = 0; i < count; ++i) {
        module.server().requestSystemState(SystemStateStandby);
    }
    return module.requestsArrived().waitFor(target);
}

bool floorRoundTrips(long count) {
    for (long i = 0; i < count; ++i) {
        if (!floorPosts(1)) {
            return false;
        }
    }
    return true;
}

bool relayedRoundTrips(long count) {
    for (long i = 0; i < count; ++i) {
        if (!relayedRequests(1)) {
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
