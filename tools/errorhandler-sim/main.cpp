// errorhandler-sim: loads the error-handler module into the platform stand-ins and drives it
// with a scenario, printing every call the module makes on the components around it.
#include "CommandLine.h"
#include "CommandParser.h"
#include "ExpectationCheck.h"
#include "Interpreter.h"
#include "MermaidWriter.h"
#include "ModuleSession.h"
#include "StandInObservers.h"

#include <PromiseChecker.h>
#include <TranscriptSteps.h>

#include <fen_rask_host.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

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

std::string sourceName(const Options& options) {
    return options.scenario == "-" ? "<stdin>" : options.scenario;
}

// Prints the first promise the run broke, if any, and tells whether there was one.
bool checkPromises(const Options& options, const std::vector<RecordedBlock>& blocks) {
    tarn::promises::PromiseChecker checker;
    for (const auto& step : tarn::promises::stepsOf(blocks)) {
        if (const auto breach = checker.check(step)) {
            std::cout << sourceName(options) << ':' << breach->line << ": " << describe(*breach) << '\n';
            return true;
        }
    }
    return false;
}

// Writes what the options ask for after the run and gives the exit status.
int finish(const Options& options, const Recorder& recorder, int status) {
    const auto blocks = recorder.blocks();
    if (!options.mermaidPath.empty()) {
        std::ofstream out(options.mermaidPath);
        out << mermaidDocument("errorhandler-sim: " + sourceName(options), blocks);
        if (!out) {
            std::cerr << "errorhandler-sim: cannot write " << options.mermaidPath << std::endl;
            status = status == 0 ? 2 : status;
        }
    }
    if (options.check && status != 2) {
        const auto differences = compareExpectations(blocks);
        for (const auto& difference : differences) {
            std::cout << describe(sourceName(options), difference) << '\n';
        }
        status = status == 0 && !differences.empty() ? 1 : status;
    }
    if (options.promises && status != 2) {
        status = checkPromises(options, blocks) && status == 0 ? 1 : status;
    }
    std::cout.flush();
    std::fflush(stdout);
    return status;
}

bool readScenario(const Options& options, std::string& scenario) {
    if (options.scenario == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        scenario.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(options.scenario, std::ios::binary);
    if (!in) {
        return false;
    }
    scenario.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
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

int run(const Options& options) {
    Recorder recorder(options.check ? nullptr : stdout);
    fen::rask::setLevels(options.traceLevels);
    const StandInObservers observers(recorder, options.traceLocation,
                                     [&options, &recorder] { std::_Exit(finish(options, recorder, 3)); });
    const std::string modulePath =
        options.modulePath.empty() ? ModuleLibrary::besideProgram() : options.modulePath;
    std::string error;
    auto session = ModuleSession::open(modulePath, options.moduleName, recorder, error);
    if (!session) {
        std::cerr << "errorhandler-sim: " << error << std::endl;
        return 2;
    }
    Interpreter interpreter(*session, recorder, sourceName(options), std::cerr);
    int status = 0;
    if (options.scenario == "-" && isatty(fileno(stdin))) {
        interact(interpreter);
    } else {
        std::string scenario;
        if (!readScenario(options, scenario)) {
            std::cerr << "errorhandler-sim: cannot read " << options.scenario << std::endl;
            return 2;
        }
        status = interpreter.run(scenario);
    }
    session.reset();
    return finish(options, recorder, status);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseCommandLine(argc, argv, error);
    if (!options && error.empty()) {
        std::cout << usage();
        return 0;
    }
    if (!options) {
        std::cerr << "errorhandler-sim: " << error << '\n' << usage();
        return 2;
    }
    if (!isTraceLevelList(options->traceLevels)) {
        std::cerr << "errorhandler-sim: " << options->traceLevels
                  << " is not a list of trace levels (1, 2 and 3 separated by commas, or none)\n";
        return 2;
    }
    return run(*options);
}
