// The active-object runtime: objects with a thread of their own that run posted tasks.
//
// post never runs the task inline (not even on the object's own thread) and never waits; the
// object runs its tasks one at a time, those of one posting thread in the order posted. post
// takes the task over (it moves from the caller's function object, so the task's captures are
// not copied once more); a caller that keeps its own function object posts a copy of it.
// When the last reference goes the thread is stopped and joined, after the queued tasks ran (on
// Windows the thread's loop is waited for and the thread let go, which is safe under the loader
// lock). Dropped on the object's own thread, the thread is let go and finishes the queue itself.
#pragma once

#include <tarn/iface/Export.h>

#include <functional>
#include <memory>
#include <string>

#if defined(TARN_BUILDING_AO)
#define TARN_AO_API TARN_EXPORT
#else
#define TARN_AO_API TARN_IMPORT
#endif

namespace tarn::iface::ao {

class IActiveObject {
public:
    virtual ~IActiveObject() = default;
    virtual const std::string& name() const = 0;
    virtual void post(std::function<void()>&& task) = 0;
    virtual bool isActiveObjectThread() const = 0;
};

class IObjectFactory {
public:
    virtual ~IObjectFactory() = default;
    virtual std::string runtimeName() const = 0;
    virtual std::shared_ptr<IActiveObject> createActiveObject(const std::string& name) = 0;

    // The runtime's factory, or the one a host installed (ActiveObjectHost.h).
    TARN_AO_API static std::shared_ptr<IObjectFactory> GetObjectFactory();
};

} // namespace tarn::iface::ao
