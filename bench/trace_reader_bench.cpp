// The trace-log reader over one million lines: error rounds of the module at levels 1 to 3 with
// another component's record after every second line, read as ten logs of 100,000 lines each
// with the summary and the findings gathered, as errorhandler-trace reads a device's log. Each
// line of the figure is one line of a log. Beside it, the same reading with the layout given
// as a pattern (--format), and with the trace-event file written (--trace-json), each timed
// alongside the plain reading.
#include "BenchSupport.h"
#include "Benchmarks.h"

#include <Analysis.h>
#include <RecordLayout.h>
#include <TimeStamp.h>

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace tarn::bench {

namespace {

constexpr long kLinesPerLog = 100000;
constexpr long kLogs = 10;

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

const std::string& oneLog() {
    static const std::string log = [] {
        std::string text =
            "2026-12-24 08:00:00.000 | 41 | 1 | DALT_MIREL2 | module.cpp:49 | f | registerModule\n";
        long lines = 1;
        for (long round = 0; lines < kLinesPerLog; ++round) {
            for (const auto& [level, message] : kRound) {
                const std::string time = tracelog::formatTimeStamp(8 * 3600.0 + lines * 0.01, true);
                text += time + " | 41 | " + std::to_string(level) +
                        " | DALT_MIREL2 | errorstate.cpp:38 | f | " + message + "\n";
                if (++lines % 2 == 0) {
                    text += time + " | 77 | 2 | WELT | welt.cpp:12 | g | errors changed: 2 entries\n";
                    ++lines;
                }
            }
        }
        return text;
    }();
    return log;
}

// Reads a string in place, without the copy an istringstream makes.
class StringView : public std::streambuf {
public:
    explicit StringView(const std::string& text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

class NoOutput : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return c; }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

// The stand-in's layout as --format gives it.
constexpr char kStandInFormat[] =
    R"((?<time>\S+ \S+) \| \S+ \| (?<level>\w+) \| (?<tag>\w+) \| \S+ \| .*? \| (?<text>.*))";

// One reading of the million lines with the settings the given one makes.
Batch reading(const std::function<void(tracelog::AnalysisSettings&, std::ostream&)>& settle) {
    return [settle] {
        const std::string& log = oneLog();
        return inProcess([&log, &settle] {
            NoOutput discard;
            std::ostream out(&discard);
            tracelog::AnalysisSettings settings;
            settle(settings, out);
            tracelog::Analysis analysis(std::move(settings), std::vector<std::string>(kLogs, "device.log"),
                                        out);
            for (long index = 0; index < kLogs; ++index) {
                StringView view(log);
                std::istream in(&view);
                analysis.read(in, static_cast<std::size_t>(index));
            }
            analysis.finish();
            benchmark::DoNotOptimize(analysis.findings().found().size());
        });
    };
}

void plain(tracelog::AnalysisSettings& /*settings*/, std::ostream& /*out*/) {}

void millionLines(benchmark::State& state) {
    oneLog();
    timeAlone(state, reading(plain), kLinesPerLog * kLogs);
}

void millionLinesFormat(benchmark::State& state) {
    std::string error;
    const auto layout = tracelog::RecordLayout::fromFormat(kStandInFormat, error);
    if (!layout) {
        state.SkipWithError(error.c_str());
        return;
    }
    oneLog();
    const auto format = [&layout](tracelog::AnalysisSettings& settings, std::ostream& /*out*/) {
        settings.layout = *layout;
    };
    timeAlongsideFloor(state, reading(format), kLinesPerLog * kLogs, reading(plain), kLinesPerLog * kLogs);
}

void millionLinesTraceJson(benchmark::State& state) {
    oneLog();
    const auto json = [](tracelog::AnalysisSettings& settings, std::ostream& out) {
        settings.traceEvents = &out;
    };
    timeAlongsideFloor(state, reading(json), kLinesPerLog * kLogs, reading(plain), kLinesPerLog * kLogs);
}

} // namespace

void registerTraceReaderBenchmarks() {
    benchmark::RegisterBenchmark(names::traceReaderMillionLines, millionLines)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(names::traceReaderFormat, millionLinesFormat)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(names::traceReaderTraceJson, millionLinesTraceJson)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3);
}

} // namespace tarn::bench
