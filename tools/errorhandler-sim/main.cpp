// errorhandler-sim: loads the error-handler module into the platform stand-ins and drives it
// with a scenario, printing every call the module makes on the components around it.
#include "CommandLine.h"
#include "CommandParser.h"
#include "ExpectationCheck.h"
#include "Interpreter.h"
#include "MermaidWriter.h"
#include "PromiseVerdict.h"
#include "ShownTraceLevels.h"
#include "SimulatedHost.h"
#include "StandInObservers.h"
#include "TranscriptUpdate.h"

#include <PromiseChecker.h>
#include <TranscriptSteps.h>

#include <fen_rask_host.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

using namespace tarn::sim;

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != stdout) {
            std::fclose(file);
        }
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What a run writes besides its lines, opened before it starts so that it fails early.
struct Outputs {
    File mermaid;   // --mermaid
    File traceFile; // FEN_RASK_FILE, without --trace
};

std::string sourceName(const Options& options) {
    return options.scenario == "-" ? "<stdin>" : options.scenario;
}

std::string lastError() {
    return std::strerror(errno);
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The levels the run starts with: --trace's, else none for --check (a transcript sets its own),
// else the trace library's FEN_RASK_LEVELS.
std::optional<std::string> startLevels(const Options& options, std::string& error) {
    std::string levels = options.traceLevels.value_or("none");
    std::string source = levels;
    if (!options.traceLevels && !options.check) {
        const char* fromEnvironment = environment("FEN_RASK_LEVELS");
        levels = fromEnvironment != nullptr ? fromEnvironment : "none";
        source = "FEN_RASK_LEVELS=" + levels;
    }
    if (!isTraceLevelList(levels)) {
        error = notATraceLevelList(source);
        return std::nullopt;
    }
    return levels;
}

bool openOutputs(const Options& options, Outputs& outputs, std::string& error) {
    if (options.mermaidPath == "-") {
        outputs.mermaid.reset(stdout);
    } else if (!options.mermaidPath.empty()) {
        outputs.mermaid.reset(std::fopen(options.mermaidPath.c_str(), "w"));
        if (!outputs.mermaid) {
            error = "cannot write " + options.mermaidPath + ": " + lastError();
            return false;
        }
    }
    const char* traceFile = environment("FEN_RASK_FILE");
    if (options.traceLevels || traceFile == nullptr) {
        return true;
    }
    outputs.traceFile.reset(std::fopen(traceFile, "a"));
    if (!outputs.traceFile) {
        error = std::string("cannot write FEN_RASK_FILE ") + traceFile + ": " + lastError();
        return false;
    }
    return true;
}

// The whole scenario file; false with the reason when it cannot be read.
bool readScenario(const Options& options, std::string& scenario, std::string& reason) {
    if (options.scenario == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        scenario.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(options.scenario, ignored)) {
        reason = "Is a directory";
        return false;
    }
    const File in(std::fopen(options.scenario.c_str(), "rb"));
    if (!in) {
        reason = lastError();
        return false;
    }
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        scenario.append(buffer, read);
    }
    if (std::ferror(in.get()) != 0) {
        reason = lastError();
        return false;
    }
    return true;
}

// The run's promises as the scenario's header has them.
PromiseVerdict checkPromises(const Options& options, const std::vector<RecordedBlock>& blocks,
                             const std::string& scenario) {
    tarn::promises::PromiseChecker checker;
    std::optional<tarn::promises::Breach> breach;
    for (const auto& step : stepsOf(blocks)) {
        if ((breach = checker.check(step))) {
            break;
        }
    }
    return judgePromises(sourceName(options), declaredBrokenPromise(scenario), breach, checker.steps());
}

bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* const out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

// --update: the scenario file is replaced by a file written beside it, so that a failed write
// leaves the transcript as it was. Gives the exit status.
int updateTranscript(const Options& options, const std::string& scenario,
                     const std::vector<Difference>& differences) {
    const std::string temporary = options.scenario + ".update";
    std::error_code renamed;
    if (!writeFile(temporary, updatedTranscript(scenario, differences))) {
        std::cerr << "errorhandler-sim: cannot write " << temporary << ": " << lastError() << std::endl;
        std::remove(temporary.c_str());
        return 2;
    }
    std::filesystem::rename(temporary, options.scenario, renamed);
    if (renamed) {
        std::cerr << "errorhandler-sim: cannot write " << options.scenario << ": " << renamed.message()
                  << std::endl;
        std::remove(temporary.c_str());
        return 2;
    }
    std::cerr << describeUpdate(sourceName(options), differences) << std::endl;
    return 0;
}

// --check, and with --update a transcript that differs rewritten. Gives the exit status.
int checkExpectations(const Options& options, const std::vector<RecordedBlock>& blocks,
                      const std::string& scenario, int status) {
    const auto differences = compareExpectations(blocks);
    if (differences.empty()) {
        if (status == 0) {
            std::cerr << describeMatch(sourceName(options), blocks) << std::endl;
        }
        return status;
    }
    // Only a whole run may rewrite a transcript: not one cut short by an assertion report.
    if (options.update && status == 0) {
        return updateTranscript(options, scenario, differences);
    }
    for (const auto& difference : differences) {
        std::cout << describe(sourceName(options), difference) << '\n';
    }
    return status == 0 ? 1 : status;
}

// Names each diagram that is longer than Mermaid draws, and tells whether there was one.
bool reportLongDiagrams(const Options& options, const std::vector<std::size_t>& lengths) {
    bool tooLong = false;
    for (std::size_t index = 0; index < lengths.size(); ++index) {
        if (lengths[index] <= kMermaidTextLimit) {
            continue;
        }
        std::cerr << "errorhandler-sim: " << options.mermaidPath << ": diagram " << index + 1 << " of "
                  << lengths.size() << " has " << lengths[index]
                  << " characters, more than Mermaid's default "
                  << "limit of " << kMermaidTextLimit
                  << "; a smaller --mermaid-split draws fewer commands each" << std::endl;
        tooLong = true;
    }
    return tooLong;
}

// Writes what the options ask for after the run and gives the exit status.
int finish(const Options& options, Outputs& outputs, const Recorder& recorder, const std::string& scenario,
           int status) {
    const auto blocks = recorder.blocks();
    bool diagramTooLong = false;
    if (outputs.mermaid) {
        const auto document =
            mermaidDocument("errorhandler-sim: " + sourceName(options), blocks, options.mermaidSplit);
        std::fwrite(document.markdown.data(), 1, document.markdown.size(), outputs.mermaid.get());
        if (std::fflush(outputs.mermaid.get()) != 0 || std::ferror(outputs.mermaid.get()) != 0) {
            std::cerr << "errorhandler-sim: cannot write " << options.mermaidPath << ": " << lastError()
                      << std::endl;
            status = status == 0 ? 2 : status;
        }
        diagramTooLong = reportLongDiagrams(options, document.diagramLengths);
    }
    // The promises are judged first: a run that the header does not account for rewrites nothing.
    const std::optional<PromiseVerdict> promises =
        options.promises && status != 2 ? std::optional(checkPromises(options, blocks, scenario))
                                        : std::nullopt;
    if (options.check && status != 2) {
        Options checking = options;
        checking.update = options.update && (!promises || promises->kept);
        status = checkExpectations(checking, blocks, scenario, status);
    }
    if (promises && promises->kept) {
        std::cerr << promises->note << std::endl;
    } else if (promises) {
        std::cout << promises->report << '\n';
        if (options.update) {
            std::cout << sourceName(options)
                      << ": not rewritten, since the run does not keep its promises as "
                      << "its header says\n";
        }
        status = status == 0 ? 1 : status;
    }
    // A diagram that Mermaid would not draw is an error of the output; the checks still report.
    status = diagramTooLong && status < 2 ? 2 : status;
    std::cout.flush();
    std::fflush(stdout);
    return status;
}

// At a terminal: prompt, and go on after an error.
void interact(Interpreter& interpreter) {
    std::cerr << "errorhandler-sim: type help for the commands\nsim> " << std::flush;
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        interpreter.handleLine(number, line);
        std::cerr << "sim> " << std::flush;
    }
    std::cerr << std::endl;
}

// Each record as the trace library itself writes it, into FEN_RASK_FILE.
fen::rask::Sink traceFileSink(std::FILE* file) {
    if (file == nullptr) {
        return {};
    }
    return [file](const fen::rask::Record& record) {
        const std::string line = fen::rask::formatRecord(record) + '\n';
        std::fwrite(line.data(), 1, line.size(), file);
        std::fflush(file);
    };
}

int run(const Options& options, Outputs& outputs, const std::string& levels) {
    const bool interactive = options.scenario == "-" && isatty(fileno(stdin));
    std::string scenario;
    if (std::string reason; !interactive && !readScenario(options, scenario, reason)) {
        std::cerr << "errorhandler-sim: cannot read " << options.scenario << ": " << reason << std::endl;
        return 2;
    }
    const bool linesShown = !options.check && outputs.mermaid.get() != stdout;
    Recorder recorder(linesShown ? stdout : nullptr);
    watchMachineStates(outputs.mermaid != nullptr);
    showTraceLevels(levels);
    // The levels the run starts with open its transcript, which so checks the same without them.
    if (levels != "none") {
        recorder.beginCommand(0, parseScenarioLine("trace " + levels).command);
    }
    const StandInObservers observers(
        recorder, options.traceLocation,
        [&options, &outputs, &recorder, &scenario] {
            std::_Exit(finish(options, outputs, recorder, scenario, 3));
        },
        traceFileSink(outputs.traceFile.get()));
    const std::string modulePath =
        options.modulePath.empty() ? tarn::hostkit::ModuleLibrary::besideProgram() : options.modulePath;
    std::string error;
    auto session = SimulatedHost::open(modulePath, options.moduleName, recorder, error);
    if (!session) {
        std::cerr << "errorhandler-sim: " << error << std::endl;
        return 2;
    }
    Interpreter interpreter(*session, recorder, sourceName(options), std::cerr);
    int status = 0;
    if (interactive) {
        interact(interpreter);
    } else {
        status = interpreter.run(scenario);
    }
    session.reset();
    return finish(options, outputs, recorder, scenario, status);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseCommandLine(argc, argv, error);
    if (!options) {
        std::cerr << "errorhandler-sim: " << error << '\n' << usage();
        return 2;
    }
    if (options->action == Options::Action::Help) {
        std::cout << usage();
        return 0;
    }
    if (options->action == Options::Action::Version) {
        std::cout << "errorhandler-sim " ERRORHANDLER_SIM_VERSION "\n";
        return 0;
    }
    const auto levels = startLevels(*options, error);
    Outputs outputs;
    if (!levels || !openOutputs(*options, outputs, error)) {
        std::cerr << "errorhandler-sim: " << error << std::endl;
        return 2;
    }
    return run(*options, outputs, *levels);
}
