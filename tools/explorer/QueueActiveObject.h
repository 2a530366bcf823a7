// An active object whose tasks the program that owns it runs itself, on its own thread, until
// none is queued: the module's tasks run as on the module's thread, without a thread per run.
// The factory hands out one such object, so that a module object built while it is installed
// runs on it.
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tarn::explorer {

class QueueActiveObject : public iface::ao::IActiveObject {
public:
    QueueActiveObject();

    const std::string& name() const override;
    void post(std::function<void()>&& task) override;
    // The thread that created the object is its thread.
    bool isActiveObjectThread() const override;

    // Runs queued tasks, and those they post, until the queue is empty.
    void runUntilIdle();

private:
    const std::string mName = "DALT ErrorHandler";
    const std::thread::id mThread;
    std::deque<std::function<void()>> mTasks;
};

class QueueObjectFactory : public iface::ao::IObjectFactory {
public:
    explicit QueueObjectFactory(std::shared_ptr<QueueActiveObject> activeObject);

    std::string runtimeName() const override;
    std::shared_ptr<iface::ao::IActiveObject> createActiveObject(const std::string& name) override;

private:
    const std::shared_ptr<QueueActiveObject> mActiveObject;
};

} // namespace tarn::explorer
