// Holds an active object's thread in a task of its own while a burst of tasks is posted behind
// it, so that a burst measures what the tasks cost and not how the poster and the object's
// thread happen to meet on the queue's lock (each of them would otherwise wait for the other,
// and wake it, at moments that differ from run to run).
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <atomic>

namespace tarn::bench {

class Gate {
public:
    // Posts the holding task and returns once the object's thread runs it.
    void close(iface::ao::IActiveObject& activeObject);
    // Lets the object's thread go on to the tasks behind the gate.
    void open();

private:
    enum State { Open, Closing, Closed };
    std::atomic<int> mState{Open};
};

} // namespace tarn::bench
