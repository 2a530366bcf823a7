// A slot for an object that a host installs in a stand-in: an object in place of the built-in
// one, or an observer of the stand-in's calls.
//
// Readers copy the reference under the slot's mutex and use the object without it, so an
// installed object may call back into its stand-in, or replace itself, while it runs. The object
// that an install replaces is let go after the mutex is released, so its destructor may read the
// slot or install again.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tarn::iface::standin {

template <class T> class Installed {
public:
    // The installed object, or null.
    std::shared_ptr<T> get() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mObject;
    }

    // The installed object, or builtIn() when none is installed.
    template <class BuiltIn> std::shared_ptr<T> getOr(const BuiltIn& builtIn) const {
        if (std::shared_ptr<T> object = get()) {
            return object;
        }
        return builtIn();
    }

    // Puts object in place of the installed one; null empties the slot.
    void install(std::shared_ptr<T> object) {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mObject.swap(object);
        }
        // object holds the replaced one now, and lets it go here.
    }

private:
    mutable std::mutex mMutex;
    std::shared_ptr<T> mObject;
};

// An installed observer, a std::function that the stand-in calls. It is kept as a shared object,
// so that a call in progress keeps it alive while it is replaced.
template <class Function> class InstalledObserver {
public:
    // The installed observer, or null.
    std::shared_ptr<const Function> get() const { return mSlot.get(); }

    // Installs observer; an empty one removes it.
    void install(Function observer) {
        mSlot.install(observer ? std::make_shared<const Function>(std::move(observer)) : nullptr);
    }

private:
    Installed<const Function> mSlot;
};

} // namespace tarn::iface::standin
