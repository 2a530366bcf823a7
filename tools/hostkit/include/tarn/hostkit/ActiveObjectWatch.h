// Watches the active objects that the module asks the runtime for.
//
// While it lives, the watch stands in front of the factory that was installed when it was made
// (the runtime's own, as a rule): that factory creates each object, and the watch hands it out
// wrapped, so that a host knows the module's active object, can ask whether code runs on its
// thread, count what is posted to it, see who still holds it, and hold it still before a
// command. Make the watch before the module library is loaded, since the module creates its
// active object while it loads.
#pragma once

#include <tarn/iface/ao/IActiveObject.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarn::hostkit {

// Takes each post to a watched object in place of the object itself; it posts the task (or a
// task around it) to the object when it sees fit.
using PostInterceptor = std::function<void(iface::ao::IActiveObject& object, std::function<void()>&& task)>;

// An object as the watch hands it out: the factory's object under the name the module asked for.
class WatchedObject : public iface::ao::IActiveObject {
public:
    WatchedObject(std::shared_ptr<iface::ao::IActiveObject> object, std::string name,
                  PostInterceptor interceptor);

    const std::string& name() const override { return mName; }
    void post(std::function<void()>&& task) override;
    bool isActiveObjectThread() const override { return mObject->isActiveObjectThread(); }

    // The tasks posted to it so far.
    long posts() const { return mPosts; }
    // The factory's object behind it, which runs the tasks.
    iface::ao::IActiveObject& runtimeObject() const { return *mObject; }

private:
    const std::shared_ptr<iface::ao::IActiveObject> mObject;
    const std::string mName;
    const PostInterceptor mInterceptor;
    std::atomic<long> mPosts{0};
};

class ActiveObjectWatch {
public:
    // Whether the watch counts among the holders of the objects it watches.
    enum class Keeping {
        // Only weakly: an object goes when the module lets go of it.
        Weakly,
        // Until release(): the objects' threads are not stopped while the module library
        // unloads, but afterwards, when the host lets go of them.
        UntilReleased,
    };
    // Whether each object gets a thread of its own.
    enum class Threads {
        OnePerObject,
        // Every object runs its tasks on one thread, created with the watch: a host that loads
        // the library again and again, leaving handlers behind, then leaves no thread behind each.
        OneShared,
    };

    explicit ActiveObjectWatch(Keeping keeping = Keeping::Weakly, Threads threads = Threads::OnePerObject,
                               PostInterceptor interceptor = {});
    ~ActiveObjectWatch(); // installs the runtime's own factory again
    ActiveObjectWatch(const ActiveObjectWatch&) = delete;
    ActiveObjectWatch& operator=(const ActiveObjectWatch&) = delete;

    // The names asked for, in order.
    std::vector<std::string> createdNames() const;
    // The object created last, held weakly so that this does not count as a holder.
    std::weak_ptr<WatchedObject> lastCreated() const;

    class Hold;
    // Blocks every watched object that is still alive, once its queued tasks have run, until the
    // returned hold is destroyed.
    Hold hold() const;

    // Forgets the objects watched so far: the watch no longer holds them, nor holds them still.
    void release();

    // Returns once every active object of the runtime is idle at the same moment.
    static void waitUntilIdle();

private:
    class Factory;
    struct Barrier;

    std::shared_ptr<Factory> mFactory;
};

class ActiveObjectWatch::Hold {
public:
    explicit Hold(std::shared_ptr<Barrier> barrier);
    ~Hold(); // lets the objects go on
    Hold(Hold&&) = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::shared_ptr<Barrier> mBarrier;
};

} // namespace tarn::hostkit
