/*
 * Delivers each record to the host's sink or, without one, as a formatted line to a file or
 * standard error. The sink slot has its own lock; the mutex here guards the lazily opened file and
 * keeps lines from different threads apart.
 */
#include "Output.h"

#include <tarn/iface/standin/Installed.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fen::rask {

namespace {

struct OutputState {
    tarn::iface::standin::InstalledObserver<Sink> sink;
    std::mutex mutex; // the default output's file
    std::FILE* file = nullptr;
    bool fileOpened = false;
};

OutputState& outputState() {
    static OutputState state;
    return state;
}

// The file named by FEN_RASK_FILE, opened for appending on first use, else standard error.
// Called with the state's mutex held.
std::FILE* destination(OutputState& state) {
    if (!state.fileOpened) {
        // Set before the attempt, so a failed open is reported once and later records go to
        // standard error without another try.
        state.fileOpened = true;
        if (const char* name = std::getenv("FEN_RASK_FILE"); name != nullptr && *name != '\0') {
            state.file = std::fopen(name, "a");
            if (state.file == nullptr) {
                std::fprintf(stderr,
                             "fen.rask: cannot open FEN_RASK_FILE \"%s\"; writing to standard error\n", name);
            }
        }
    }
    return state.file != nullptr ? state.file : stderr;
}

unsigned long osThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<unsigned long>(syscall(SYS_gettid));
#endif
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#if defined(_WIN32)
    // The two platforms take these arguments in opposite order; both fill the caller's struct, so
    // threads share no buffer.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // The date and time take 19 characters, so the fraction starts at text + 19 with 13 bytes
    // left; 7 ms is written as ".007".
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

} // namespace

void setSink(Sink sink) {
    outputState().sink.install(std::move(sink));
}

std::string formatRecord(const Record& record) {
    const std::string level = record.fatal ? "FATAL" : std::to_string(record.level);
    // Time and thread id are taken here, not when the message was built, so the line is right only
    // if formatted on the writing thread at the time of writing.
    return timestamp() + " | " + std::to_string(osThreadId()) + " | " + level + " | " + record.component +
           " | " + record.file + ":" + std::to_string(record.line) + " | " + record.function + " | " +
           record.message;
}

namespace detail {

void write(const Record& record) {
    OutputState& state = outputState();
    // The sink runs without the slot's lock, so that it may trace or replace itself.
    if (const auto sink = state.sink.get()) {
        (*sink)(record);
        return;
    }
    // Formatted before locking, so other threads wait only for the file output.
    const std::string line = formatRecord(record) + "\n";
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::FILE* out = destination(state);
    std::fwrite(line.data(), 1, line.size(), out);
    // Flushed per line, so a later crash of the process does not lose it in the stdio buffer.
    std::fflush(out);
}

} // namespace detail

} // namespace fen::rask
