#include "ActiveObject.h"

#include <fen_rask.h>

#include <cstddef>
#include <system_error>

#if defined(_WIN32)
#include <pthread.h>
#include <windows.h>
#include <winternl.h>
#endif

namespace tarn::iface::ao::detail {

Worker::Worker(std::shared_ptr<Runtime> runtime, std::string name)
    : mRuntime(std::move(runtime)), mName(std::move(name)) {}

void Worker::post(std::function<void()>&& task) {
    const std::lock_guard<std::mutex> lock(mRuntime->mutex);
    mTasks.push(std::move(task));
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
        std::function<void()> task = mTasks.pop();
        lock.unlock();
        // Nothing is caught: an exception that leaves a task leaves the thread, and the process
        // ends through std::terminate, whose message names the exception, as an uncaught
        // exception ends it in any runtime. On Windows each binary unwinds only its own frames,
        // so an exception from another binary ends the process where it was thrown, alike.
        task();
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

void Worker::waitUntilFinished(const ThreadState& thread) {
    TaskQueue unrun;
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(mRuntime->mutex);
        started = mStarted;
        const bool willRun = !thread.ended && (started || !thread.startBlocked);
        if (mFinished || willRun) {
            mFinishedChanged.wait(lock, [this] { return mFinished; });
            return;
        }
        // The tasks could only run after their code is gone, so they are dropped here, while
        // that code is still there.
        unrun.swap(mTasks);
        mRuntime->pending -= static_cast<long>(unrun.size());
        if (mRuntime->pending == 0) {
            mRuntime->idle.notify_all();
        }
    }
    if (!unrun.empty()) {
        rask_sds_log(__FILE__, __LINE__, "tarn::iface::ao::Worker::waitUntilFinished", "tarn.ao",
                     rask_sds_fatal(1, 11504, "Active object \"%s\" dropped %d tasks: its thread %s",
                                    mName.c_str(), static_cast<int>(unrun.size()),
                                    started ? "has ended" : "never started"));
    }
}

namespace {

#if defined(_WIN32)
// The process environment block, read from the thread's segment register directly: g++ takes
// NtCurrentTeb's segment read for an access through a null pointer and refuses optimised builds
// over it.
const unsigned char* processEnvironmentBlock() {
    const unsigned char* block = nullptr;
#if defined(__x86_64__)
    __asm__("movq %%gs:0x60, %0" : "=r"(block));
#else
    __asm__("movl %%fs:0x30, %0" : "=r"(block));
#endif
    return block;
}

// Whether this thread holds the loader lock, as it does while a library's initialisers or
// destructors run. The process environment block points to the lock (at 0xA0 in a 32-bit
// process, 0x110 in a 64-bit one); its owner is recorded as a thread id.
bool holdsLoaderLock() {
    constexpr std::size_t loaderLockOffset = sizeof(void*) == 4 ? 0xA0 : 0x110;
    const unsigned char* const environment = processEnvironmentBlock();
    const auto* lock =
        *reinterpret_cast<const volatile RTL_CRITICAL_SECTION* const*>(environment + loaderLockOffset);
    const auto self = static_cast<ULONG_PTR>(GetCurrentThreadId());
    return lock != nullptr && reinterpret_cast<ULONG_PTR>(lock->OwningThread) == self;
}

// A thread ends on its own only after its loop has finished; one that has ended otherwise was
// ended with the process.
bool hasEnded(std::thread& thread) {
    const HANDLE handle = pthread_gethandle(thread.native_handle());
    return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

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
    // No thread starts while this one holds the loader lock: one that has not started by now
    // cannot come to its tasks before the library they belong to is gone.
    mWorker->waitUntilFinished({hasEnded(mThread), holdsLoaderLock()});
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

void ActiveObject::post(std::function<void()>&& task) {
    mWorker->post(std::move(task));
}

bool ActiveObject::isActiveObjectThread() const {
    return std::this_thread::get_id() == mThreadId;
}

} // namespace tarn::iface::ao::detail
