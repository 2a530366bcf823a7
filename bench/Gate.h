// Holds a working thread in a task of its own while a burst of work is queued behind it, so
// that a burst measures what the work costs and not how the poster and the working thread
// happen to meet on the queue's lock (each of them would otherwise wait for the other, and wake
// it, at moments that differ from run to run).
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <atomic>
#include <functional>

namespace tarn::bench {

class Gate {
public:
    // Queues the holding task with post (which runs what it is given on the working thread) and
    // returns once that thread runs it.
    void close(const std::function<void(std::function<void()>&&)>& post);
    void close(iface::ao::IActiveObject& activeObject);
    // Lets the working thread go on to the work behind the gate.
    void open();

private:
    enum State { Open, Closing, Closed };
    std::atomic<int> mState{Open};
};

} // namespace tarn::bench
