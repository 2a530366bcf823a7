#include "Floor.h"

namespace tarn::bench {

Floor& Floor::instance() {
    static Floor floor;
    return floor;
}

Floor::Floor()
    : mActiveObject(iface::ao::IObjectFactory::GetObjectFactory()->createActiveObject("bench floor")) {}

void Floor::post() {
    mActiveObject->post([this] { advance(); });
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
