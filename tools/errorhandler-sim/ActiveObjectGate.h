// Holds the module's active objects still while the simulator issues a command.
//
// A command's direct effects happen on the simulator's thread: an error set, for instance,
// reports to each of its subscribers in turn, and each subscriber posts a task. Were the
// active object free, it could run the first task while the set still reports to the second,
// and the lines would come out in a different order from run to run. The gate puts a task in
// front of everything the command causes that waits until the command has been issued, so that
// every run prints the same lines in the same order.
//
// To know the active objects, the gate stands in front of the runtime's factory while it
// lives: it lets the runtime create each object and remembers it. Install it before the
// module is loaded, since the module creates its active object while it loads.
#pragma once

#include <tarn/iface/ao/ActiveObjectHost.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tarn::sim {

class ActiveObjectGate {
public:
    ActiveObjectGate();
    ~ActiveObjectGate();
    ActiveObjectGate(const ActiveObjectGate&) = delete;
    ActiveObjectGate& operator=(const ActiveObjectGate&) = delete;

    class Hold;

    // Blocks every active object created so far, once its queued tasks have run, until the
    // returned hold is destroyed.
    Hold hold();

    // Forgets the active objects (they stop when their last reference goes).
    void release();

private:
    class Factory;
    struct Barrier;

    std::shared_ptr<Factory> mFactory;
};

class ActiveObjectGate::Hold {
public:
    explicit Hold(std::shared_ptr<Barrier> barrier);
    ~Hold();
    Hold(Hold&&) = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::shared_ptr<Barrier> mBarrier;
};

} // namespace tarn::sim
