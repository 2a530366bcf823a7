/*
 * Builds synthetic trace logs in memory and runs the trace analysis over them. readTraceLogs
 * prepares the text, and the pattern layout if it is asked for, before handing a closure to
 * inProcess, so that neither is built inside the closure. The closure reads the same text once per
 * log into one Analysis, finishes it and discards all output. Texts and layout are cached in
 * statics and shared by later calls.
 */
#include "TraceLogReading.h"

#include <Analysis.h>
#include <RecordLayout.h>
#include <TimeStamp.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace tarn::bench::work {

namespace {

// The texts of one error round as the module writes them, level first.
const std::pair<int, const char*> kRound[] = {
    {3, "DALT ErrorHandlerStateMachine: Processing event [EvErrorAdded] current state [ 1: "
        "{Container::NoErrorPresent} ]"},
    {2, "EvErrorAdded [nErrors=1]"},
    {2, "DALT ErrorHandlerStateMachine: Event processed [EvErrorAdded] new state [ 1: "
        "{Container::PrepareForOff} ]"},
    {2, "ErrorHandler::requestSystemState [state=SystemStateService]"},
    {3, "DALT ErrorHandlerStateMachine: Processing event [EvPreparedForOff] current state [ 1: "
        "{Container::PrepareForOff} ]"},
    {2, "DALT ErrorHandlerStateMachine: Event processed [EvPreparedForOff] new state [ 1: "
        "{Container::ErrorPresent} ]"},
    {3, "DALT ErrorHandlerStateMachine: Processing event [EvErrorRemoved] current state [ 1: "
        "{Container::ErrorPresent} ]"},
    {2, "EvErrorRemoved [nErrors=0]"},
    {2, "DALT ErrorHandlerStateMachine: Event processed [EvErrorRemoved] new state [ 1: "
        "{Container::NoErrorPresent} ]"},
    {2, "ErrorHandler::requestEngineReboot"},
    {2, "ErrorHandler::requestSystemState [state=SystemStateSleep]"},
};

// The length is checked only between rounds, so a log may run over. A round adds 22 lines to the
// one header line: asking for 100 gives 1 + 5 * 22 = 111.
std::string makeLog(long linesPerLog) {
    std::string text =
        "2026-12-24 08:00:00.000 | 41 | 1 | DALT_MIREL2 | module.cpp:49 | f | registerModule\n";
    long lines = 1;
    for (long round = 0; lines < linesPerLog; ++round) {
        for (const auto& [level, message] : kRound) {
            // The time advances by 10 ms per line, counted from eight o'clock. The line count
            // makes the stamps rise through the whole log.
            const std::string time = tracelog::formatTimeStamp(8 * 3600.0 + lines * 0.01, true);
            text += time + " | 41 | " + std::to_string(level) + " | DALT_MIREL2 | errorstate.cpp:38 | f | " +
                    message + "\n";
            // The count is odd before each message, so this makes it even and a line of the other
            // process follows with the same time: 1 becomes 2, then 3. The two sources thus
            // alternate throughout.
            if (++lines % 2 == 0) {
                text += time + " | 77 | 2 | WELT | welt.cpp:12 | g | errors changed: 2 entries\n";
                ++lines;
            }
        }
    }
    return text;
}

// One log of each length, made before the first reading that asks for it.
const std::string& log(long linesPerLog) {
    // Map nodes do not move when other lengths are added, so returned references stay valid.
    // Access is not locked.
    static std::map<long, std::string> logs;
    auto found = logs.find(linesPerLog);
    if (found == logs.end()) {
        found = logs.emplace(linesPerLog, makeLog(linesPerLog)).first;
    }
    return found->second;
}

// The stand-in's layout as --format gives it.
constexpr char kStandInFormat[] =
    R"((?<time>\S+ \S+) \| \S+ \| (?<level>\w+) \| (?<tag>\w+) \| \S+ \| .*? \| (?<text>.*))";

// The pattern is compiled on the first call only. If it is rejected, the exception carries the
// parser's message and the next call tries again.
const tracelog::RecordLayout& standInAsFormat() {
    static const tracelog::RecordLayout layout = [] {
        std::string error;
        auto format = tracelog::RecordLayout::fromFormat(kStandInFormat, error);
        if (!format) {
            throw std::logic_error(error);
        }
        return *format;
    }();
    return layout;
}

// Reads a string in place, without the copy an istringstream makes.
class StringView : public std::streambuf {
public:
    // setg wants a non-const pointer, but only the read area is set and nothing writes through it.
    // The string must outlive this buffer and stay unchanged; past its end the base class reports
    // end of file.
    explicit StringView(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// Has no buffer, so output arrives in these two functions. Both report success, which keeps the
// stream from going bad and skipping later formatting.
class NoOutput : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return c; }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

} // namespace

Outcome readTraceLogs(LogReading reading, long linesPerLog, long logs) {
    const std::string& text = log(linesPerLog);
    // Forces the static layout to be built here; the call inside the closure then finds it ready.
    if (reading == LogReading::Format) {
        standInAsFormat();
    }
    return inProcess([&text, reading, logs] {
        NoOutput discard;
        std::ostream out(&discard);
        tracelog::AnalysisSettings settings;
        if (reading == LogReading::Format) {
            settings.layout = standInAsFormat();
        }
        // The events go to the discarding stream, so they are still produced but nothing is
        // stored.
        if (reading == LogReading::TraceJson) {
            settings.traceEvents = &out;
        }
        // One name is needed per log, as read() is given the index of each. The stream is declared
        // earlier and so outlives the analysis that writes to it.
        tracelog::Analysis analysis(
            std::move(settings), std::vector<std::string>(static_cast<std::size_t>(logs), "device.log"), out);
        // A new view for each log starts again at the first character of the shared text.
        for (long index = 0; index < logs; ++index) {
            StringView view(text);
            std::istream in(&view);
            analysis.read(in, static_cast<std::size_t>(index));
        }
        analysis.finish();
        // Uses the result so that the compiler cannot drop the work as unneeded.
        benchmark::DoNotOptimize(analysis.findings().found().size());
    });
}

} // namespace tarn::bench::work
