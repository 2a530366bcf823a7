// Reads arbitrary bytes as a trace log, in the stand-in's layout and in a layout given by a
// regular expression, with the promises judged, every picture drawn and the trace-event file
// written, and fails on a crash, a sanitizer report, a line that the reader neither read nor
// counted as skipped, or a line that the compiled layout matches otherwise than std::regex.
#include <Analysis.h>
#include <CompiledPattern.h>
#include <MermaidWriter.h>
#include <NamedGroups.h>
#include <SummaryWriter.h>
#include <Verdict.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

namespace {

using namespace tarn::tracelog;

const char* const foreignFormat = R"((?<time>\S+ \S+) (?<level>\w+) \[(?<tag>\w+)\] (?<text>.*))";

void read(const std::string& log, AnalysisSettings settings) {
    std::ostringstream out;
    std::ostringstream traceEvents;
    settings.traceEvents = &traceEvents;
    Analysis analysis(std::move(settings), {"a.log", "b.log"}, out);
    // The same bytes as two logs, so that the second starts amid whatever the first left open.
    for (std::size_t file = 0; file < 2; ++file) {
        std::istringstream in(log);
        analysis.read(in, file);
    }
    analysis.finish();
    const InputCounts& counts = analysis.counts();
    const std::size_t sorted = counts.module + counts.foreign + counts.blank + counts.unreadable +
                               counts.notUnderstood + counts.outsideTime;
    if (sorted != counts.lines) {
        std::fprintf(stderr, "trace reader fuzzer: %zu lines read, %zu of them sorted\n", counts.lines,
                     sorted);
        std::abort();
    }
    writeSummary(out, counts, 2, analysis.findings(), analysis.summary(), analysis.positions());
    if (const PromiseSteps* promises = analysis.promises()) {
        promises->report(counts);
    }
    judge({}, counts, analysis.findings(), analysis.promises(), analysis.summary());
    writeMermaid(out, "fuzz", analysis.summary(), counts);
}

// Each line, up to a length that std::regex matches quickly, through the compiled layout and
// through std::regex: the same answer and the same groups.
void compare(const std::string& log) {
    static const std::string expression = numberGroups(foreignFormat)->expression;
    static const auto compiled = CompiledPattern::compile(expression);
    static const std::regex regex(expression, std::regex::ECMAScript);
    std::istringstream in(log);
    CompiledPattern::Groups groups;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 256) {
            continue;
        }
        std::smatch match;
        const bool expected = std::regex_match(line, match, regex);
        bool same = compiled && compiled->match(line, groups) == expected;
        for (std::size_t group = 1; same && expected && group < match.size(); ++group) {
            same =
                groups[group].first == static_cast<std::size_t>(match.position(group)) &&
                groups[group].second - groups[group].first == static_cast<std::size_t>(match.length(group));
        }
        if (!same) {
            std::fprintf(stderr,
                         "trace reader fuzzer: the compiled layout and std::regex differ on a line\n");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string log(reinterpret_cast<const char*>(data), size);
    AnalysisSettings standIn;
    standIn.promises = true;
    standIn.timeline = true;
    read(log, standIn);

    AnalysisSettings foreign;
    std::string error;
    static const auto layout = RecordLayout::fromFormat(foreignFormat, error);
    if (!layout) {
        std::fprintf(stderr, "trace reader fuzzer: %s\n", error.c_str());
        std::abort();
    }
    foreign.layout = *layout;
    foreign.window = TimeWindow(parseTimeStamp("09:00:00"), parseTimeStamp("2026-12-24 18:00:00"));
    read(log, foreign);
    compare(log);
    return 0;
}
