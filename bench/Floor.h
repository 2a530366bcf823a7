// The floor that the module runs on: the runtime's active object that the module uses, fed
// with tasks that do nothing but advance a counter or post the next ones.
//
// post() is one task that only advances the progress counter; postRequest() is one task that
// does what the module's request task cannot do without: it asks the connector for the
// controller-state service and makes the request there, where it arrives as the module's do. The error-round
// traffic is the pattern of tasks that one error round makes in the handler, with the same posting threads
// and the same chains (a task posted from outside, which posts the next from the object's own
// thread), and nothing else: what the module adds to an error round is its figure over this.
#pragma once

#include "BenchSupport.h"
#include "Threads.h"

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/ao/IActiveObject.h>

#include <memory>

namespace tarn::bench {

class Floor {
public:
    static Floor& instance();

    iface::ao::IActiveObject& activeObject() { return *mActiveObject; }
    const Progress& progress() const { return mProgress; }
    // The processor time of the active object's thread (pinned as the consumer, Threads.h).
    const threads::CpuClock& consumerClock() const { return mConsumerClock; }

    // One task that advances the progress counter.
    void post();
    // One task that requests state from the controller-state service, found anew.
    void postRequest(dvcprx::dalt_mirel::SystemState state);

    // The tasks of an error's arrival: the report's task posts the request and prepare-for-off
    // tasks, prepare-for-off posts the prepared-for-off task, which posts the two notifications;
    // the last of them advances the progress counter.
    void postErrorArrival();
    // The tasks of an error's removal: the report's task posts the four tasks of the exit from
    // the error state; the last advances the progress counter.
    void postErrorRemoval();

private:
    Floor();

    void advance() { mProgress.advance(); }
    void arrival();
    void preparedForOff();
    void prepared();
    void removal();

    std::shared_ptr<iface::ao::IActiveObject> mActiveObject;
    Progress mProgress;
    threads::CpuClock mConsumerClock;
};

} // namespace tarn::bench
