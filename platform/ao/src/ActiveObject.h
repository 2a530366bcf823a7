// The runtime's active object: a queue of tasks and the one thread that runs them.
//
// The queue and the thread's loop live in a Worker that the thread shares, so that the object
// can be destroyed on its own thread (by a task that drops the last reference): the thread is
// then let go and finishes the queue by itself.
//
// On Windows the last reference often goes while a library unloads, under the loader lock, where
// joining a thread deadlocks: its exit waits for that lock. There the object waits until the
// thread's loop has ended and lets the thread go; the runtime library is pinned in memory so that
// the thread can always finish. A thread that cannot come to its tasks any more (it has not
// started and cannot before the loader lock is let go, or it was ended with the process) has
// them dropped with a fatal record.
#pragma once

#include "Runtime.h"
#include "TaskQueue.h"

#include <tarn/iface/ao/IActiveObject.h>

#include <condition_variable>
#include <thread>

namespace tarn::iface::ao::detail {

// What the object knows of its thread when it is destroyed (Windows).
struct ThreadState {
    bool ended;        // the thread is gone
    bool startBlocked; // a thread that has not started cannot start before the caller returns
};

class Worker {
public:
    Worker(std::shared_ptr<Runtime> runtime, std::string name);

    const std::string& name() const { return mName; }
    void post(std::function<void()>&& task);
    // Runs tasks until stop was asked for and the queue is empty.
    void run();
    void stop();
    // Blocks until run has returned; drops the queued tasks instead when the thread cannot come
    // to them any more.
    void waitUntilFinished(const ThreadState& thread);

private:
    const std::shared_ptr<Runtime> mRuntime;
    const std::string mName;
    // Guarded by the runtime's mutex.
    std::condition_variable mWake;
    TaskQueue mTasks;
    bool mStopping = false;
    bool mStarted = false;
    std::condition_variable mFinishedChanged;
    bool mFinished = false;
};

class ActiveObject : public IActiveObject {
public:
    ActiveObject(std::shared_ptr<Runtime> runtime, const std::string& name);
    ~ActiveObject() override;
    ActiveObject(const ActiveObject&) = delete;
    ActiveObject& operator=(const ActiveObject&) = delete;

    const std::string& name() const override;
    void post(std::function<void()>&& task) override;
    bool isActiveObjectThread() const override;

private:
    void letThreadGo();

    const std::shared_ptr<Worker> mWorker;
    std::thread mThread;
    std::thread::id mThreadId;
};

} // namespace tarn::iface::ao::detail
