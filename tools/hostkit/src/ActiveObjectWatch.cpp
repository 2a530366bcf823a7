/*
 * Installs an object factory that wraps each active object it makes, so that the posts can be
 * counted, intercepted or stalled. A watch wraps the factory it finds at construction, registers
 * its own in that place and registers null on destruction. A post goes through the wrapper to the
 * interceptor if there is one, otherwise straight to the wrapped object. A hold blocks the live
 * objects behind one shared barrier, which opens when the hold is destroyed.
 */
#include <tarn/hostkit/ActiveObjectWatch.h>

#include <tarn/iface/ao/ActiveObjectHost.h>

#include <condition_variable>
#include <utility>

namespace tarn::hostkit {

WatchedObject::WatchedObject(std::shared_ptr<iface::ao::IActiveObject> object, std::string name,
                             PostInterceptor interceptor)
    : mObject(std::move(object)), mName(std::move(name)), mInterceptor(std::move(interceptor)) {}

void WatchedObject::post(std::function<void()>&& task) {
    // Counted before the hand-over, so a post that the interceptor delays or drops still counts.
    ++mPosts;
    if (mInterceptor) {
        mInterceptor(*mObject, std::move(task));
        return;
    }
    mObject->post(std::move(task));
}

struct ActiveObjectWatch::Barrier {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

class ActiveObjectWatch::Factory : public iface::ao::IObjectFactory {
public:
    Factory(std::shared_ptr<iface::ao::IObjectFactory> runtime, Keeping keeping, Threads threads,
            PostInterceptor interceptor)
        : mRuntime(std::move(runtime)), mKeeping(keeping), mInterceptor(std::move(interceptor)) {
        if (threads == Threads::OneShared) {
            // Made by the runtime factory directly, so this thread appears neither among the names
            // nor among the objects.
            mSharedThread = mRuntime->createActiveObject("shared thread");
        }
    }

    std::string runtimeName() const override { return mRuntime->runtimeName(); }

    std::shared_ptr<iface::ao::IActiveObject> createActiveObject(const std::string& name) override {
        // With a shared thread, two names give two wrappers around the same inner object.
        auto inner = mSharedThread ? mSharedThread : mRuntime->createActiveObject(name);
        auto object = std::make_shared<WatchedObject>(std::move(inner), name, mInterceptor);
        const std::lock_guard<std::mutex> lock(mMutex);
        mNames.push_back(name);
        mObjects.push_back(object);
        if (mKeeping == Keeping::UntilReleased) {
            // mObjects holds weak references only; without this entry an object dies with its last
            // user.
            mKept.push_back(object);
        }
        return object;
    }

    std::vector<std::string> names() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mNames;
    }

    // Returns a copy, so hold() can post to the objects without keeping mMutex locked.
    std::vector<std::weak_ptr<WatchedObject>> objects() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mObjects;
    }

    void forget() {
        // The names stay: createdNames() still lists objects that were released.
        const std::lock_guard<std::mutex> lock(mMutex);
        mObjects.clear();
        mKept.clear();
    }

private:
    const std::shared_ptr<iface::ao::IObjectFactory> mRuntime;
    const Keeping mKeeping;
    const PostInterceptor mInterceptor;
    std::shared_ptr<iface::ao::IActiveObject> mSharedThread;
    mutable std::mutex mMutex;
    std::vector<std::string> mNames;
    std::vector<std::weak_ptr<WatchedObject>> mObjects;
    std::vector<std::shared_ptr<WatchedObject>> mKept;
};

ActiveObjectWatch::ActiveObjectWatch(Keeping keeping, Threads threads, PostInterceptor interceptor)
    : mFactory(std::make_shared<Factory>(iface::ao::IObjectFactory::GetObjectFactory(), keeping, threads,
                                         std::move(interceptor))) {
    iface::ao::setObjectFactory(mFactory);
}

ActiveObjectWatch::~ActiveObjectWatch() {
    iface::ao::setObjectFactory(nullptr);
}

std::vector<std::string> ActiveObjectWatch::createdNames() const {
    return mFactory->names();
}

std::weak_ptr<WatchedObject> ActiveObjectWatch::lastCreated() const {
    const auto objects = mFactory->objects();
    return objects.empty() ? std::weak_ptr<WatchedObject>() : objects.back();
}

// The hold's task goes to the factory's object directly: it is the host's, not one of the posts
// that the watch counts or an interceptor orders.
ActiveObjectWatch::Hold ActiveObjectWatch::hold() const {
    auto barrier = std::make_shared<Barrier>();
    for (const auto& watched : mFactory->objects()) {
        if (const auto object = watched.lock()) {
            // The task shares ownership of the barrier, which must outlive the Hold until the last
            // waiter has left. When wrappers share a thread, the first task blocks it and the
            // others pass once the barrier is open.
            object->runtimeObject().post([barrier] {
                std::unique_lock<std::mutex> lock(barrier->mutex);
                barrier->opened.wait(lock, [&barrier] { return barrier->open; });
            });
        }
    }
    return Hold(barrier);
}

void ActiveObjectWatch::release() {
    mFactory->forget();
}

void ActiveObjectWatch::waitUntilIdle() {
    iface::ao::waitUntilIdle();
}

ActiveObjectWatch::Hold::Hold(std::shared_ptr<Barrier> barrier) : mBarrier(std::move(barrier)) {}

ActiveObjectWatch::Hold::~Hold() {
    if (!mBarrier) {
        return;
    }
    {
        // Set under the mutex, or a waiter that has just read false could miss the notification
        // and sleep on.
        const std::lock_guard<std::mutex> lock(mBarrier->mutex);
        mBarrier->open = true;
    }
    mBarrier->opened.notify_all();
}

} // namespace tarn::hostkit
