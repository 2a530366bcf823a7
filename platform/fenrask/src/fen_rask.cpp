// The library's C functions and the host side's levels and call counts.
#include "Levels.h"
#include "Output.h"

#include <fen_rask.h>
#include <fen_rask_host.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>

// What a message or record value points to; it lives until the log call that consumes it.
struct rask_message {
    bool fatal = false;
    int level = 0;
    int group = 0;
    int number = 0;
    std::string text;
};

namespace {

struct Counters {
    std::atomic<long> traceEnabled{0};
    std::atomic<long> traceMessage{0};
    std::atomic<long> traceLog{0};
    std::atomic<long> fatalRecord{0};
    std::atomic<long> fatalLog{0};
};

Counters& counters() {
    static Counters instance;
    return instance;
}

// Calls are counted from the first resetCallCounts on: trace_enabled runs for every trace
// statement, also at a disabled level, and a process that never asks for the counts should not
// pay a locked increment on each of them.
std::atomic<bool> gCountingCalls{false};

void count(std::atomic<long>& counter) {
    if (gCountingCalls.load(std::memory_order_relaxed)) {
        ++counter;
    }
}

std::atomic<bool> gDroppingTraceLines{false};

bool droppingTraceLines() {
    return gDroppingTraceLines.load(std::memory_order_relaxed);
}

// rask_trc_log has no level argument: a trace line carries the level its thread asked for last.
// trace_enabled writes it on every call, so on Linux it takes the initial-exec model: one store
// instead of a call into the dynamic loader (the library is small enough for the static TLS
// space that the loader keeps for libraries opened later).
#if defined(__ELF__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local int tLastAskedLevel = 0;

std::string formatted(const char* format, va_list args) {
    if (format == nullptr) {
        return {};
    }
    va_list measuring;
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) {
        return std::string("<cannot format \"") + format + "\">";
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

void writeRecord(const char* file, int line, const char* function, const char* component, rask_value value) {
    const std::unique_ptr<rask_message> message(value);
    fen::rask::Record record;
    if (message) {
        record.fatal = message->fatal;
        record.level = message->level;
        record.group = message->group;
        record.number = message->number;
        record.message = message->text;
    }
    record.component = orEmpty(component);
    record.file = orEmpty(file);
    record.line = line;
    record.function = orEmpty(function);
    fen::rask::detail::write(record);
}

} // namespace

extern "C" {

int trace_enabled(int level) {
    count(counters().traceEnabled);
    tLastAskedLevel = level;
    return fen::rask::detail::isLevelEnabled(level) ? 1 : 0;
}

rask_value rask_trc_msg(const char* format, ...) {
    if (droppingTraceLines()) {
        return nullptr;
    }
    count(counters().traceMessage);
    auto message = std::make_unique<rask_message>();
    message->level = tLastAskedLevel;
    va_list args;
    va_start(args, format);
    message->text = formatted(format, args);
    va_end(args);
    return message.release();
}

void rask_trc_log(const char* file, int line, const char* function, const char* component,
                  rask_value message) {
    if (droppingTraceLines()) {
        // A message made before dropping began goes with the line.
        delete message;
        return;
    }
    count(counters().traceLog);
    writeRecord(file, line, function, component, message);
}

rask_value rask_sds_fatal(int group, int number, const char* format, ...) {
    count(counters().fatalRecord);
    auto record = std::make_unique<rask_message>();
    record->fatal = true;
    record->group = group;
    record->number = number;
    va_list args;
    va_start(args, format);
    record->text = formatted(format, args);
    va_end(args);
    return record.release();
}

void rask_sds_log(const char* file, int line, const char* function, const char* component,
                  rask_value record) {
    count(counters().fatalLog);
    writeRecord(file, line, function, component, record);
}

} // extern "C"

namespace fen::rask {

bool setLevels(const std::string& levels) {
    const auto mask = detail::parseLevels(levels);
    if (!mask) {
        return false;
    }
    detail::setEnabledLevels(*mask);
    return true;
}

void setLevelEnabled(int level, bool enabled) {
    detail::setLevel(level, enabled);
}

void setDroppingTraceLines(bool dropping) {
    gDroppingTraceLines.store(dropping);
}

CallCounts callCounts() {
    const Counters& current = counters();
    CallCounts counts;
    counts.traceEnabled = current.traceEnabled;
    counts.traceMessage = current.traceMessage;
    counts.traceLog = current.traceLog;
    counts.fatalRecord = current.fatalRecord;
    counts.fatalLog = current.fatalLog;
    return counts;
}

void resetCallCounts() {
    Counters& current = counters();
    current.traceEnabled = 0;
    current.traceMessage = 0;
    current.traceLog = 0;
    current.fatalRecord = 0;
    current.fatalLog = 0;
    gCountingCalls.store(true);
}

} // namespace fen::rask
