// errorhandler-trace: reads the module's trace logs and tells what it did and what went wrong.
#include "Analysis.h"
#include "CommandLine.h"
#include "Following.h"
#include "MermaidWriter.h"
#include "OutputSpool.h"
#include "SummaryWriter.h"
#include "Verdict.h"
#include <DiagramStyle.h>
#include <ShownText.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#ifndef ERRORHANDLER_TRACE_VERSION
// Stands in when the build defines no version; a definition has to be a string literal, as
// --version streams it.
#define ERRORHANDLER_TRACE_VERSION "unknown"
#endif

namespace {

using namespace tarn::tracelog;

int fail(const std::string& message) {
    std::cerr << "errorhandler-trace: " << message << '\n';
    return exitStatus::error;
}

// Reads errno, so it has to be called right after the failing operation, before another library
// call can overwrite it.
std::string reason() {
    return std::strerror(errno);
}

std::atomic<bool> interrupted{false};

// Runs as a signal handler, so it does no more than set the flag; follow() is given the flag to
// notice the request.
extern "C" void interrupt(int /*signal*/) {
    interrupted.store(true);
}

// Every log opened before any is read, so that a wrong name stops the run before its output.
bool openLogs(const std::vector<std::string>& names, std::vector<std::unique_ptr<std::ifstream>>& files,
              std::string& error) {
    for (const std::string& name : names) {
        // Standard input gets a null slot, which keeps files and names in step by index; run()
        // reads std::cin where it finds one.
        if (name == "-") {
            files.emplace_back();
            continue;
        }
        auto file = std::make_unique<std::ifstream>(name, std::ios::binary);
        // Opening a folder succeeds on some systems; reading from it does not.
        if (*file) {
            file->peek();
        }
        // An empty file reaches its end at the peek and is let through here; it is reported later
        // as "is empty", with the status for unreadable logs instead of the one for a failed open.
        if (!*file && !file->eof()) {
            error = "cannot read " + name + ": " + reason();
            return false;
        }
        // Drops the end-of-file mark that the peek leaves on an empty file, so that reading starts
        // from a good stream.
        file->clear();
        files.push_back(std::move(file));
    }
    return true;
}

// Opens every input and output first, then reads the logs in the order given, finishes the
// analysis, and only then judges and prints. A failure to open, read or write returns through
// fail() with status 2; a log that is merely no trace log does not stop the run.
int run(const Options& options) {
    AnalysisSettings settings;
    if (options.format) {
        std::string error;
        auto layout = RecordLayout::fromFormat(*options.format, error);
        if (!layout) {
            return fail(error);
        }
        settings.layout = std::move(*layout);
    }
    settings.window = TimeWindow(options.since, options.until);
    settings.stuckSeconds = options.stuckSeconds;
    settings.flapping = options.flapping;
    // Following prints the steps as they come, so it turns the timeline on even without
    // --timeline.
    settings.timeline = options.timeline || options.follow;
    settings.promises = options.promises;
    settings.follow = options.follow;

    const std::vector<std::string> names =
        options.logs.empty() ? std::vector<std::string>{"-"} : options.logs;
    std::vector<std::unique_ptr<std::ifstream>> files;
    std::string error;
    if (!openLogs(names, files, error)) {
        return fail(error);
    }
    // Opened before the logs are read, so that a path that cannot be written ends the run early,
    // although the chart is written only at the end.
    std::ofstream mermaid;
    if (options.mermaid) {
        mermaid.open(*options.mermaid, std::ios::binary);
        if (!mermaid) {
            return fail("cannot write " + *options.mermaid + ": " + reason());
        }
    }

    std::ofstream traceJson;
    if (options.traceJson) {
        traceJson.open(*options.traceJson, std::ios::binary);
        if (!traceJson) {
            return fail("cannot write " + *options.traceJson + ": " + reason());
        }
        // Only the address is passed on, so traceJson has to be declared before analysis in order
        // to outlive it.
        settings.traceEvents = &traceJson;
    }
    std::unique_ptr<GrowingLog> growing;
    if (options.follow) {
        // Only the last log is followed. Its plain stream is dropped in favour of the GrowingLog,
        // but the empty slot stays, so files.size() still counts it.
        files.back().reset();
        growing = GrowingLog::open(names.back());
        if (!growing) {
            return fail("cannot read " + names.back() + ": " + reason());
        }
    }

    // The verdict comes first and is known only at the end: the timeline waits for it, in a
    // temporary file where --timeline writes one of any length. A log followed as it grows is
    // the exception: its steps are printed as they come, and the verdict after them.
    OutputSpool spool;
    // Without --timeline or --follow, what the analysis writes is held in memory until the verdict
    // has been printed.
    std::ostringstream shortTimeline;
    if (options.timeline && !options.follow && !spool.open(error)) {
        return fail(error);
    }
    std::ostream& timeline = options.follow ? std::cout : options.timeline ? spool.stream() : shortTimeline;
    Analysis analysis(std::move(settings), names, timeline);
    std::vector<std::string> problems;
    // Compares the running counts with those from before the log to judge that log alone. The
    // complaint goes to standard error at once and is kept for judge(), which puts it in the
    // verdict.
    const auto judgeShape = [&](std::size_t index, const InputCounts& before) {
        if (const auto why =
                unreadable(LogShape::of(before, analysis.counts()), options.format.has_value())) {
            const std::string name = names[index] == "-" ? std::string("standard input") : names[index];
            std::cerr << "errorhandler-trace: " << tarn::calls::shown(name) << ' ' << *why << '\n';
            problems.push_back(tarn::calls::shown(name) + " " + *why);
        }
    };
    // With three logs and --follow this is 2: logs 0 and 1 are read to their end, and index 2 is
    // the followed one.
    const std::size_t wholeLogs = files.size() - (growing ? 1 : 0);
    for (std::size_t index = 0; index < wholeLogs; ++index) {
        std::istream& in = files[index] ? static_cast<std::istream&>(*files[index]) : std::cin;
        // Has to be a copy taken before reading, as the counts run on across all logs.
        const InputCounts before = analysis.counts();
        analysis.read(in, index);
        // Reaching the end of a log may set the eof and fail bits, so only bad() marks a real read
        // error.
        if (in.bad()) {
            return fail("cannot read " + names[index] + ": " + reason());
        }
        judgeShape(index, before);
    }
    if (growing) {
        const InputCounts before = analysis.counts();
        // Installed only once the whole logs are read; until then Ctrl-C ends the program in the
        // usual way. From here on it only sets the flag, so the verdict and summary can still be
        // printed.
        std::signal(SIGINT, interrupt);
        // The callback pushes out both buffered outputs, so that steps show up while the log is
        // still growing. The result is an error number, 0 for none, which is why the message below
        // uses it and not errno.
        const int failed = follow(*growing, analysis, wholeLogs, interrupted, [&traceJson] {
            std::cout.flush();
            traceJson.flush();
        });
        if (failed != 0) {
            return fail("cannot read " + names.back() + ": " + std::strerror(failed));
        }
        judgeShape(wholeLogs, before);
    }
    analysis.finish();
    // A stream stays failed after a failed write, so this one test covers everything written to
    // the timeline during the analysis.
    if (!timeline) {
        return fail("cannot write the timeline: " + reason());
    }

    const Verdict verdict =
        judge(problems, analysis.counts(), analysis.findings(), analysis.promises(), analysis.summary());
    std::cout << "verdict: " << verdict.sentence << '\n';
    // A followed log's timeline is already on standard output. Otherwise it is copied here, from
    // the spool with --timeline or from memory without it, and a failed copy ends the run.
    if (!options.follow &&
        (options.timeline ? !spool.copyTo(std::cout) : !(std::cout << shortTimeline.str()))) {
        return fail("cannot write the timeline: " + reason());
    }
    writeSummary(std::cout, analysis.counts(), names.size(), analysis.findings(), analysis.summary(),
                 analysis.positions());
    if (const PromiseSteps* promises = analysis.promises()) {
        for (const std::string& line : promises->report(analysis.counts())) {
            std::cout << line << '\n';
        }
    }
    if (options.mermaid) {
        const ChartExtent drawn =
            writeMermaid(mermaid, names.size() == 1 ? names.front() : std::to_string(names.size()) + " logs",
                         analysis.summary(), analysis.counts());
        // Closing writes out what is still buffered, so an error such as a full disk may show only
        // now; the stream is therefore tested after it.
        mermaid.close();
        if (!mermaid) {
            return fail("cannot write " + *options.mermaid + ": " + reason());
        }
        // Leaving stays out is only a notice and does not change the exit status: with 400 drawn
        // and 100 left out it reads "the first 400 of 500".
        if (drawn.staysLeftOut > 0) {
            std::cerr << "errorhandler-trace: " << *options.mermaid << ": the Gantt chart draws the first "
                      << drawn.staysDrawn << " of " << drawn.staysDrawn + drawn.staysLeftOut
                      << " stays in a state, as many as Mermaid's limit of " << tarn::calls::mermaidTextLimit
                      << " characters holds; --since and --until draw another part\n";
        }
    }
    if (options.traceJson) {
        traceJson.close();
        if (!traceJson) {
            return fail("cannot write " + *options.traceJson + ": " + reason());
        }
    }
    std::cout.flush();
    return verdict.status;
}

} // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // In text mode Windows ends standard input at the first Ctrl-Z byte; a log is read whole.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // Has to come before any input or output on the standard streams. It lets std::cout keep its
    // own buffer, which is why following a log needs explicit flushes.
    std::ios::sync_with_stdio(false);
    std::string error;
    const auto options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "errorhandler-trace: " << error << '\n' << usage();
        return exitStatus::error;
    }
    // Help is tested before the version, so it wins when both are set. Asked for, the usage goes
    // to standard output with status 0; after a bad command line it goes to standard error with
    // status 2.
    if (options->help) {
        std::cout << usage();
        return exitStatus::nothingFound;
    }
    if (options->version) {
        std::cout << "errorhandler-trace " << ERRORHANDLER_TRACE_VERSION << '\n';
        return exitStatus::nothingFound;
    }
    return run(*options);
}
