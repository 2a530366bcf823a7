/*
 * Blocks active objects by posting to each a task that waits on one shared barrier, which the Hold
 * opens when it is destroyed. The factory wrapper records objects as the runtime creates them, and
 * hold() works from a copy of that list. An object created after a call of hold() is not blocked
 * by it.
 */
#include "ActiveObjectGate.h"

#include <condition_variable>

namespace tarn::sim {

struct ActiveObjectGate::Barrier {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

class ActiveObjectGate::Factory : public iface::ao::IObjectFactory {
public:
    explicit Factory(std::shared_ptr<iface::ao::IObjectFactory> runtime) : mRuntime(std::move(runtime)) {}

    std::string runtimeName() const override { return mRuntime->runtimeName(); }

    std::shared_ptr<iface::ao::IActiveObject> createActiveObject(const std::string& name) override {
        auto object = mRuntime->createActiveObject(name);
        const std::lock_guard<std::mutex> lock(mMutex);
        mObjects.push_back(object);
        return object;
    }

    std::vector<std::shared_ptr<iface::ao::IActiveObject>> objects() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mObjects;
    }

    void forget() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mObjects.clear();
    }

private:
    std::shared_ptr<iface::ao::IObjectFactory> mRuntime;
    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<iface::ao::IActiveObject>> mObjects;
};

ActiveObjectGate::ActiveObjectGate()
    : mFactory(std::make_shared<Factory>(iface::ao::IObjectFactory::GetObjectFactory())) {
    iface::ao::setObjectFactory(mFactory);
}

ActiveObjectGate::~ActiveObjectGate() {
    iface::ao::setObjectFactory(nullptr);
}

ActiveObjectGate::Hold ActiveObjectGate::hold() {
    auto barrier = std::make_shared<Barrier>();
    for (const auto& object : mFactory->objects()) {
        // The task shares ownership of the barrier, so it may still be leaving the wait after the
        // Hold is gone. The condition lets a task that starts after the opening pass straight
        // through.
        object->post([barrier] {
            std::unique_lock<std::mutex> lock(barrier->mutex);
            barrier->opened.wait(lock, [&barrier] { return barrier->open; });
        });
    }
    return Hold(barrier);
}

void ActiveObjectGate::release() {
    mFactory->forget();
}

ActiveObjectGate::Hold::Hold(std::shared_ptr<Barrier> barrier) : mBarrier(std::move(barrier)) {}

ActiveObjectGate::Hold::~Hold() {
    // A Hold that was moved from has no barrier; the one that received it does the opening.
    if (!mBarrier) {
        return;
    }
    {
        // Setting the flag under the mutex keeps a task from missing the notification between its
        // check and its sleep.
        const std::lock_guard<std::mutex> lock(mBarrier->mutex);
        mBarrier->open = true;
    }
    mBarrier->opened.notify_all();
}

} // namespace tarn::sim
