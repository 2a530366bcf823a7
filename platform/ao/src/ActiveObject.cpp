#include "ActiveObject.h"

#include <fen_rask.h>

#include <chrono>
#include <exception>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tarn::iface::ao::detail {

Worker::Worker(std::shared_ptr<Runtime> runtime, std::string name)
    : mRuntime(std::move(runtime)), mName(std::move(name)) {}

void Worker::post(const std::function<void()>& task) {
    const std::lock_guard<std::mutex> lock(mRuntime->mutex);
    mTasks.push_back(task);
    ++mRuntime->pending;
    mWake.notify_one();
}

void Worker::run() {
    markActiveObjectThread();
    std::unique_lock<std::mutex> lock(mRuntime->mutex);
    mStarted = true;
    mFinishedChanged.notify_all();
    for (;;) {
        // Untimed on purpose: ThreadSanitizer misreads timed waits on this toolchain.
        mWake.wait(lock, [this] { return !mTasks.empty() || mStopping; });
        if (mTasks.empty()) {
            mFinished = true;
            mFinishedChanged.notify_all();
            return;
        }
        std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        lock.unlock();
        runTask(task);
        // The task's captures go before the lock is taken again: they may hold the last
        // reference to this object, whose destructor stops the worker.
        task = nullptr;
        lock.lock();
        if (--mRuntime->pending == 0) {
            mRuntime->idle.notify_all();
        }
    }
}

void Worker::stop() {
    const std::lock_guard<std::mutex> lock(mRuntime->mutex);
    mStopping = true;
    mWake.notify_one();
}

void Worker::waitUntilFinished() {
    std::deque<std::function<void()>> unrun;
    {
        std::unique_lock<std::mutex> lock(mRuntime->mutex);
        // A thread created while a library was being loaded cannot start before the loader is
        // done; waiting for it under the loader lock of an unload would never end. A thread
        // that has not started after this long is taken to be such a one.
        const auto startLimit = std::chrono::seconds(2);
        if (mFinishedChanged.wait_for(lock, startLimit, [this] { return mStarted; })) {
            mFinishedChanged.wait(lock, [this] { return mFinished; });
            return;
        }
        // Its tasks could only run after their code is gone, so they are dropped here, while
        // that code is still there.
        unrun.swap(mTasks);
        mRuntime->pending -= static_cast<long>(unrun.size());
        if (mRuntime->pending == 0) {
            mRuntime->idle.notify_all();
        }
    }
    if (!unrun.empty()) {
        rask_sds_log(__FILE__, __LINE__, "tarn::iface::ao::Worker::waitUntilFinished", "tarn.ao",
                     rask_sds_fatal(1, 11504,
                                    "Active object \"%s\" dropped %d tasks: its thread never started",
                                    mName.c_str(), static_cast<int>(unrun.size())));
    }
}

void Worker::runTask(const std::function<void()>& task) const {
    try {
        task();
    } catch (const std::exception& failure) {
        reportFailure(failure.what());
    } catch (...) {
        reportFailure("an exception that is not a std::exception");
    }
}

void Worker::reportFailure(const char* what) const {
    rask_sds_log(__FILE__, __LINE__, "tarn::iface::ao::Worker::runTask", "tarn.ao",
                 rask_sds_fatal(1, 11504, "Task of active object \"%s\" ended with an exception: %s",
                                mName.c_str(), what));
}

namespace {

#if defined(_WIN32)
// Keeps this library loaded until the process ends, since threads that were let go still run
// its code.
void pinRuntimeLibrary() {
    static const bool pinned = [] {
        static const char insideThisLibrary = 0;
        HMODULE self = nullptr;
        return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  &insideThisLibrary, &self) != 0;
    }();
    static_cast<void>(pinned);
}
#endif

} // namespace

ActiveObject::ActiveObject(std::shared_ptr<Runtime> runtime, const std::string& name)
    : mWorker(std::make_shared<Worker>(std::move(runtime), name)),
      mThread([worker = mWorker] { worker->run(); }), mThreadId(mThread.get_id()) {
#if defined(_WIN32)
    pinRuntimeLibrary();
#endif
}

ActiveObject::~ActiveObject() {
    mWorker->stop();
    if (std::this_thread::get_id() == mThreadId) {
        letThreadGo();
        return;
    }
#if defined(_WIN32)
    mWorker->waitUntilFinished();
    letThreadGo();
#else
    mThread.join();
#endif
}

void ActiveObject::letThreadGo() {
    try {
        mThread.detach();
    } catch (const std::system_error&) {
        // winpthreads reports a thread that ended just now as gone (ESRCH); there is then
        // nothing left to let go of.
    }
}

const std::string& ActiveObject::name() const {
    return mWorker->name();
}

void ActiveObject::post(const std::function<void()>& task) {
    mWorker->post(task);
}

bool ActiveObject::isActiveObjectThread() const {
    return std::this_thread::get_id() == mThreadId;
}

} // namespace tarn::iface::ao::detail
