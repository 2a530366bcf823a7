// The benchmarks of the error-handler module against the floor it runs on.
//
// Runs every benchmark (Google Benchmark's options apply; by default each is repeated nine
// times for at least 0.3 s of timed work and the console shows the aggregates, Summary.h), then prints the
// summary table; with the one argument --soak it runs the soak instead (Soak.h). The module is
// loaded from beside this program and driven through the platform's stand-ins; every trace
// line goes to a sink that discards it, and no level is enabled outside the benchmarks that ask
// for levels 1 to 3. The posting thread and the working threads are pinned (Threads.h).
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ModuleSession.h"
#include "PeerRelay.h"
#include "Soak.h"
#include "Summary.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool given(const std::vector<char*>& arguments, const char* option) {
    for (const char* argument : arguments) {
        if (std::strncmp(argument, option, std::strlen(option)) == 0) {
            return true;
        }
    }
    return false;
}

bool startSession() {
    std::string error;
    if (!tarn::bench::ModuleSession::startQuietly(error)) {
        std::cerr << "errorhandler-bench: " << error << "\n";
        return false;
    }
    return true;
}

} // namespace

// errorhandler-bench --soak: the soak alone (Soak.h), no benchmarks.
int soak() {
    using namespace tarn::bench;
    if (!startSession()) {
        return 1;
    }
    const bool passed = runSoak(std::cout);
    ModuleSession::finish();
    return passed ? 0 : 1;
}

int main(int argc, char** argv) {
    using namespace tarn::bench;

    std::vector<char*> arguments(argv, argv + argc);
    if (argc == 2 && std::strcmp(argv[1], "--soak") == 0) {
        return soak();
    }
    static char repetitions[] = "--benchmark_repetitions=9";
    static char minTime[] = "--benchmark_min_time=0.3";
    if (!given(arguments, "--benchmark_min_time")) {
        arguments.push_back(minTime);
    }
    if (!given(arguments, "--benchmark_repetitions")) {
        arguments.push_back(repetitions);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }

    if (!startSession()) {
        return 1;
    }

    registerFloorBenchmarks();
    registerRelayBenchmarks();
    registerErrorRoundBenchmarks();
    registerChartBenchmarks();
    registerTraceBenchmarks();
    registerAllocationBenchmarks();
    registerPeerBenchmarks();
    registerTraceReaderBenchmarks();

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PeerRelay::finish();
    ModuleSession::finish();

    return printSummary(reporter, std::cout) ? 0 : 1;
}
