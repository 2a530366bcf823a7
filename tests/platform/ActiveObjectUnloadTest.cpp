// An active object created by a library's static initialiser and dropped by its static
// destructor, as a module does: unloading the library never hangs and no task goes unreported.
#include <fen_rask_host.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

constexpr int probeTasks = 3; // as many as unload_probe.cpp posts

#if defined(_WIN32)
void* loadProbe() {
    void* handle = LoadLibraryA(TARN_UNLOAD_PROBE);
    if (handle == nullptr) {
        throw std::runtime_error("LoadLibraryA failed, error " + std::to_string(GetLastError()));
    }
    return handle;
}
void unloadProbe(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* loadProbe() {
    void* handle = dlopen(TARN_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    }
    return handle;
}
void unloadProbe(void* handle) {
    dlclose(handle);
}
#endif

class ActiveObjectUnloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fen::rask::setLevels("1");
        fen::rask::setSink([this](const fen::rask::Record& record) { take(record); });
    }
    void TearDown() override {
        fen::rask::setSink({});
        fen::rask::setLevels("none");
    }

    void waitForFirstTask() {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mRan > 0; });
    }
    int ran() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mRan;
    }
    int dropped() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mDropped;
    }
    int fatalRecords() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mFatalRecords;
    }

private:
    void take(const fen::rask::Record& record) {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (record.fatal) {
            ++mFatalRecords;
            int count = 0;
            if (std::sscanf(record.message.c_str(), "Active object \"unload probe\" dropped %d tasks",
                            &count) == 1) {
                mDropped += count;
            }
        } else if (record.message == "probe task ran") {
            ++mRan;
        }
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    int mRan = 0;
    int mDropped = 0;
    int mFatalRecords = 0;
};

// On Windows the thread may not have started when the unload takes the loader lock; it then
// cannot start before the library is gone, and its tasks are dropped with one record.
TEST_F(ActiveObjectUnloadTest, ALibraryUnloadedAtOnceRunsOrReportsEveryTaskItsInitialiserPosted) {
    unloadProbe(loadProbe());

    EXPECT_EQ(ran() + dropped(), probeTasks);
    EXPECT_EQ(fatalRecords(), dropped() > 0 ? 1 : 0);
}

TEST_F(ActiveObjectUnloadTest, ALibraryUnloadedOnceItsThreadRunsLetsItFinishEveryTaskFirst) {
    void* const probe = loadProbe();
    waitForFirstTask();
    unloadProbe(probe);

    EXPECT_EQ(ran(), probeTasks);
    EXPECT_EQ(fatalRecords(), 0);
}

} // namespace
