// An object factory that a host installs in front of the runtime's own: it hands out the
// runtime's active objects wrapped, so that a test knows the module's active object, can ask
// whether code runs on its thread, count what is posted to it and see who still holds it.
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarn::test {

class RecordingActiveObject : public tarn::iface::ao::IActiveObject {
public:
    explicit RecordingActiveObject(std::shared_ptr<tarn::iface::ao::IActiveObject> object)
        : mObject(std::move(object)) {}

    const std::string& name() const override { return mObject->name(); }
    void post(const std::function<void()>& task) override {
        ++mPosts;
        mObject->post(task);
    }
    bool isActiveObjectThread() const override { return mObject->isActiveObjectThread(); }

    long posts() const { return mPosts; }

private:
    const std::shared_ptr<tarn::iface::ao::IActiveObject> mObject;
    std::atomic<long> mPosts{0};
};

class RecordingObjectFactory : public tarn::iface::ao::IObjectFactory {
public:
    explicit RecordingObjectFactory(std::shared_ptr<tarn::iface::ao::IObjectFactory> runtime)
        : mRuntime(std::move(runtime)) {}

    std::string runtimeName() const override { return mRuntime->runtimeName(); }

    std::shared_ptr<tarn::iface::ao::IActiveObject> createActiveObject(const std::string& name) override {
        auto object = std::make_shared<RecordingActiveObject>(mRuntime->createActiveObject(name));
        const std::lock_guard<std::mutex> lock(mMutex);
        mNames.push_back(name);
        mLast = object;
        return object;
    }

    // The names asked for, in order.
    std::vector<std::string> createdNames() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mNames;
    }

    // The object created last, held weakly so that the factory does not count as a holder.
    std::weak_ptr<RecordingActiveObject> lastCreated() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }

private:
    const std::shared_ptr<tarn::iface::ao::IObjectFactory> mRuntime;
    mutable std::mutex mMutex;
    std::vector<std::string> mNames;
    std::weak_ptr<RecordingActiveObject> mLast;
};

} // namespace tarn::test
