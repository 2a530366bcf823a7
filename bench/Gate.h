// Holds a working thread in a task of its own while a burst of work is queued behind it, so
// that a burst measures what the work costs and not how the poster and the working thread
// happen to meet on the queue's lock (each of them would otherwise wait for the other, and wake
// it, at moments that differ from run to run).
//
// The timed benchmarks' gate spins on both sides, so that neither thread has to be woken; the
// instruction counts' gate sleeps on both sides, so that no spin adds to the counted figures.
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tarn::bench {

class Gate {
public:
    enum class Waiting { Spinning, Blocked };

    explicit Gate(Waiting waiting = Waiting::Spinning) : mWaiting(waiting) {}

    // Queues the holding task with post (which runs what it is given on the working thread) and
    // returns once that thread runs it.
    void close(const std::function<void(std::function<void()>&&)>& post);
    void close(iface::ao::IActiveObject& activeObject);
    // Lets the working thread go on to the work behind the gate.
    void open();

private:
    enum State { Open, Closing, Closed };

    void enter(State state);
    void waitUntil(State state);

    const Waiting mWaiting;
    std::atomic<int> mState{Open};
    std::mutex mMutex;
    std::condition_variable mChanged;
};

} // namespace tarn::bench
