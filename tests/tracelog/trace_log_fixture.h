// Small trace logs written in the stand-in's layout, and their reading.
#pragma once

#include <Analysis.h>
#include <MermaidWriter.h>
#include <SummaryWriter.h>
#include <Verdict.h>
#include <records.h>
#include <tarnlang_trace_reading.h>

#include <sstream>
#include <string>
#include <vector>

namespace tarn::tracelog::logs {

// The module's texts as its dictionary has them.
namespace records = dvcprx::dalt_mirel::records;
using lang::textOf;

// One record of the module at a time of 2026-12-24; level 0 writes a fatal record.
inline std::string record(const std::string& time, int level, const std::string& text) {
    // withLevels in the summary tests finds the level by its place in this layout, so the fields
    // before it must keep their order and the time its twelve characters.
    return "2026-12-24 " + time + " | 4711 | " + (level == 0 ? std::string("FATAL") : std::to_string(level)) +
           " | DALT_MIREL2 | src/module.cpp:12 | tarn::dvcprx::dalt_mirel::f | " + text + "\n";
}

inline std::string machine(const std::string& time, int level, const std::string& text) {
    return record(time, level, "DALT ErrorHandlerStateMachine: " + text);
}

// The three lines of one event at levels 2 and 3, with a reaction line where one is given.
inline std::string event(const std::string& time, const std::string& name, const std::string& before,
                         const std::string& after, const std::string& reaction = "") {
    // Both lines differ only in their opening and middle texts. These come from the lang
    // constants, so the logs written here need no copy of the layout.
    const auto line = [&name](const lang::EventLineText& text, const std::string& state) {
        return text.opening + name + text.middle + "1" + lang::stateListOpening + state +
               lang::stateListClosing + "]";
    };
    // The order matters: the reaction stands between the line with the state before and the line
    // with the state after.
    std::string lines = machine(time, lang::processingLevel, line(lang::processingEventText, before));
    if (!reaction.empty()) {
        lines += record(time, 2, reaction);
    }
    return lines + machine(time, lang::machineLevel, line(lang::eventProcessedText, after));
}

inline std::string registered(const std::string& time) {
    return record(time, 1, records::initModule.format) + record(time, 1, records::registerModule.format) +
           record(time, 1, records::connectModule.format);
}

// Summaries, timelines and verdicts show these names without "Container::", so expectations must
// leave it out.
inline const std::string noError = "Container::NoErrorPresent";
inline const std::string preparing = "Container::PrepareForOff";
inline const std::string present = "Container::ErrorPresent";

// A log read whole, with its verdict, its summary and its pictures written.
struct ReadLog {
    explicit ReadLog(const std::vector<std::string>& logs, AnalysisSettings settings = {}) {
        std::vector<std::string> names;
        for (std::size_t index = 0; index < logs.size(); ++index) {
            names.push_back("log" + std::to_string(index + 1));
        }
        // The timeline is filled by the analysis itself; the other pages are written further down
        // from its results.
        Analysis analysis(std::move(settings), names, timeline);
        for (std::size_t index = 0; index < logs.size(); ++index) {
            std::istringstream in(logs[index]);
            // The index ties the lines to their name, as in "log2:1" for the first line of the
            // second log.
            analysis.read(in, index);
        }
        // The logs are read in order before this, and the results are taken only after it.
        analysis.finish();
        // The analysis ends with this constructor, so what the tests look at later is kept in
        // members.
        counts = analysis.counts();
        found = analysis.findings().found();
        // The empty first argument says that no log was unreadable.
        verdict = judge({}, counts, analysis.findings(), analysis.promises(), analysis.summary());
        chart = writeMermaid(mermaid, "log", analysis.summary(), counts);
        stays = analysis.summary().stayCount();
        writeSummary(summary, counts, logs.size(), analysis.findings(), analysis.summary(),
                     analysis.positions());
        // A null pointer means that promises were not judged; broken then stays false, which so
        // does not prove that they were kept.
        if (const PromiseSteps* promises = analysis.promises()) {
            for (const std::string& line : promises->report(counts)) {
                summary << line << '\n';
            }
            broken = promises->broken();
        }
    }

    std::ostringstream timeline;
    std::ostringstream summary;
    std::ostringstream mermaid;
    Verdict verdict;
    ChartExtent chart;
    std::size_t stays = 0;
    InputCounts counts;
    std::vector<Finding> found;
    bool broken = false;
};

} // namespace tarn::tracelog::logs
