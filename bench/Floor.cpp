#include "Floor.h"

#include "ModuleSession.h"

#include <tarn/dvcprx/dalt_mirel/IConnector.h>

#include <atomic>

namespace tarn::bench {

Floor& Floor::instance() {
    static Floor floor;
    return floor;
}

// The module's own active object: the floor's tasks then run on the same thread and through the
// same queue as the module's, wherever the scheduler has put that thread and whatever state
// its queue and the allocator are in. (The module is idle while they run.) Its first task pins
// the thread and finds its processor-time clock.
Floor::Floor() : mActiveObject(ModuleSession::instance().sharedActiveObject()) {
    std::atomic<bool> found{false};
    mActiveObject->post([this, &found] {
        threads::pinConsumer();
        mConsumerClock = threads::CpuClock::ofCallingThread();
        found.store(true);
    });
    while (!found.load()) {
    }
}

void Floor::post() {
    mActiveObject->post([this] { advance(); });
}

// The connector and its service are held until the call has returned, as the module's request
// task holds them.
void Floor::postRequest(dvcprx::dalt_mirel::SystemState state) {
    mActiveObject->post([state] {
        const auto connector = dvcprx::dalt_mirel::IConnector::getConnector();
        const auto service = connector->getControllerState();
        service->requestSystemState(state);
    });
}

// Each task captures the floor alone, so that the task fits into the function object and
// posting allocates nothing of its own.
void Floor::postErrorArrival() {
    mActiveObject->post([this] { arrival(); });
}

void Floor::arrival() {
    mActiveObject->post([] {});                        // the request for the service state
    mActiveObject->post([this] { preparedForOff(); }); // prepare-for-off, answered at once
}

void Floor::preparedForOff() {
    mActiveObject->post([this] { prepared(); });
}

void Floor::prepared() {
    mActiveObject->post([] {});                 // error present
    mActiveObject->post([this] { advance(); }); // the system state
}

void Floor::postErrorRemoval() {
    mActiveObject->post([this] { removal(); });
}

void Floor::removal() {
    mActiveObject->post([] {});                 // error no longer present
    mActiveObject->post([] {});                 // engine reboot
    mActiveObject->post([] {});                 // the requested system state
    mActiveObject->post([this] { advance(); }); // the notified system state
}

} // namespace tarn::bench
