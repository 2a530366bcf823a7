/*
 * A detached thread reads bytes from a descriptor, cuts them into lines and leaves them in a state
 * shared under one mutex, from which take moves them out in batches. One condition variable serves
 * both directions: the reader signals new lines or the end, the taker signals room, and the
 * destructor signals stopping. The thread holds its own reference to the shared state, which so
 * outlives the GrowingLog while a read still blocks.
 */
#include "GrowingLog.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tarn::tracelog {

namespace {

#if defined(_WIN32)
int openFile(const std::string& name) {
    // Binary mode keeps carriage returns and a 0x1A byte in the data, which text mode would
    // translate or take as the end.
    return _open(name.c_str(), _O_RDONLY | _O_BINARY);
}
long readSome(int fd, char* buffer, unsigned size) {
    return _read(fd, buffer, size);
}
bool hasType(int fd, unsigned type) {
    struct _stat status {};
    return _fstat(fd, &status) == 0 && (status.st_mode & _S_IFMT) == type;
}
bool regularFile(int fd) {
    return hasType(fd, _S_IFREG);
}
bool isFolder(int fd) {
    return hasType(fd, _S_IFDIR);
}
void closeFile(int fd) {
    _close(fd);
}
#else
int openFile(const std::string& name) {
    return ::open(name.c_str(), O_RDONLY);
}
long readSome(int fd, char* buffer, unsigned size) {
    return static_cast<long>(::read(fd, buffer, size));
}
bool hasType(int fd, unsigned type) {
    struct stat status {};
    return fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == type;
}
bool regularFile(int fd) {
    return hasType(fd, S_IFREG);
}
bool isFolder(int fd) {
    return hasType(fd, S_IFDIR);
}
void closeFile(int fd) {
    ::close(fd);
}
#endif

constexpr std::chrono::milliseconds lookAgain{100};
// Checked after a whole chunk is added, so a batch can exceed it by the lines of one 64 KiB read.
constexpr std::size_t keptLines = 10000;

} // namespace

struct GrowingLog::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    Taken taken;       // waiting to be taken
    std::string begun; // a line whose end has not come yet
    bool stopping = false;

    // False when the log is no longer read.
    bool add(const char* bytes, long count) {
        std::unique_lock<std::mutex> lock(mutex);
        const char* const end = bytes + count;
        while (bytes != end) {
            const auto* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
            if (newline == nullptr) {
                // A line split over two reads is joined through begun: "ab" and then "c\n" give
                // one line, "abc".
                begun.append(bytes, end);
                break;
            }
            begun.append(bytes, newline);
            taken.lines.push_back(std::move(begun));
            // A moved-from string has no specified content, so it is cleared before it takes the
            // next line.
            begun.clear();
            bytes = newline + 1;
        }
        changed.notify_all();
        // A log read faster than it is taken waits, so that memory stays flat.
        changed.wait(lock, [this] { return taken.lines.size() < keptLines || stopping; });
        return !stopping;
    }

    void finish(int error) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!begun.empty()) {
            taken.lines.push_back(std::move(begun));
            taken.lastWithoutEnd = true;
        }
        taken.ended = true;
        taken.error = error;
        changed.notify_all();
    }

    // At the end of a file: false when the log is no longer read.
    bool waitForMore() {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait doubles as the pause between looks: it runs its full 100 ms unless stopping
        // cuts it short.
        return !changed.wait_for(lock, lookAgain, [this] { return stopping; });
    }
};

std::unique_ptr<GrowingLog> GrowingLog::open(const std::string& name) {
    if (name == "-") {
        return std::make_unique<GrowingLog>(0, false);
    }
    const int fd = openFile(name);
    // A folder opens on some systems, and is no log.
    if (fd >= 0 && isFolder(fd)) {
        closeFile(fd);
        // Set after the close, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    return fd < 0 ? nullptr : std::make_unique<GrowingLog>(fd, true);
}

GrowingLog::GrowingLog(int fd, bool owned) : mShared(std::make_shared<Shared>()) {
    std::thread([shared = mShared, fd, owned] {
        const bool file = regularFile(fd);
        char buffer[65536];
        int error = 0;
        for (;;) {
            const long count = readSome(fd, buffer, sizeof buffer);
            if (count > 0) {
                if (!shared->add(buffer, count)) {
                    break;
                }
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                error = errno;
                break;
            }
            // A read of 0 bytes ends a pipe at once, while a regular file is asked again from
            // where the last read stopped.
            if (!file || !shared->waitForMore()) {
                break;
            }
        }
        shared->finish(error);
        if (owned) {
            closeFile(fd);
        }
    }).detach();
}

GrowingLog::~GrowingLog() {
    // The lock keeps the flag from being set between the reader's test of it and its sleep, which
    // would lose the wake-up.
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    mShared->stopping = true;
    mShared->changed.notify_all();
}

GrowingLog::Taken GrowingLog::take(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mShared->mutex);
    mShared->changed.wait_for(lock, wait,
                              [this] { return !mShared->taken.lines.empty() || mShared->taken.ended; });
    Taken taken = std::move(mShared->taken);
    // A moved-from Taken keeps its old flags, so without this reset lastWithoutEnd would show
    // again on a later batch.
    mShared->taken = Taken{};
    mShared->changed.notify_all();
    // Once ended, it stays ended for every later call.
    mShared->taken.ended = taken.ended;
    mShared->taken.error = taken.error;
    return taken;
}

} // namespace tarn::tracelog
