#include "Summary.h"

#include "Benchmarks.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace tarn::bench {

namespace {

constexpr char kPerOperation[] = "per_op";
constexpr char kFloorPerOperation[] = "floor_per_op";
constexpr char kRatio[] = "ratio";
constexpr char kAllocations[] = "allocations";

enum class Unit { Nanoseconds, Round, Allocations };

struct Row {
    const char* figure;
    const char* benchmark;
    const char* floorName;
    // Where the floor's figure is: the same benchmark's floor counter, or another benchmark's
    // allocations; none for the floor's own rows.
    const char* floorBenchmark;
    double floorFactor; // the floor is this many times that figure
    std::optional<double> target;
    Unit unit;
};

const std::vector<Row>& rows() {
    using namespace names;
    static constexpr char twoPosts[] = "2 x floor post, pipelined";
    static constexpr char roundTrip[] = "floor post, round trip";
    static constexpr char roundTasks[] = "the round's tasks on the bare active object";
    static constexpr char plainChart[] = "plain boost::statechart::state_machine";
    static const std::vector<Row> table{
        {"floor: post from another thread, pipelined (per task)",
         floorPipelined,
         "",
         nullptr,
         1,
         {},
         Unit::Nanoseconds},
        {"floor: post from another thread, round trip",
         floorRoundTrip,
         "",
         nullptr,
         1,
         {},
         Unit::Nanoseconds},
        {"floor: an error round's tasks on the bare active object",
         floorErrorRound,
         "",
         nullptr,
         1,
         {},
         Unit::Round},
        {"relay requestSystemState, pipelined, trace off", relayPipelinedOff, twoPosts, relayPipelinedOff, 2,
         1.6, Unit::Nanoseconds},
        {"relay requestSystemState, pipelined, levels 1-3",
         relayPipelinedOn,
         twoPosts,
         relayPipelinedOn,
         2,
         {},
         Unit::Nanoseconds},
        {"relay requestSystemState, round trip, trace off", relayRoundTripOff, roundTrip, relayRoundTripOff,
         1, 1.3, Unit::Nanoseconds},
        {"relay requestSystemState, round trip, levels 1-3",
         relayRoundTripOn,
         roundTrip,
         relayRoundTripOn,
         1,
         {},
         Unit::Nanoseconds},
        {"error round, trace off", errorRoundOff, roundTasks, errorRoundOff, 1, {}, Unit::Round},
        {"error round, levels 1-3", errorRoundOn, roundTasks, errorRoundOn, 1, {}, Unit::Round},
        {"chart: process_event(EvRequestSystemState), trace off", chartOff, plainChart, chartOff, 1, 1.5,
         Unit::Nanoseconds},
        {"chart: process_event(EvRequestSystemState), levels 1-3",
         chartOn,
         plainChart,
         chartOn,
         1,
         {},
         Unit::Nanoseconds},
        {"trace statement at a disabled level", traceDisabled, "empty call into a shared library",
         traceDisabled, 1, 2.0, Unit::Nanoseconds},
        {"heap allocations per relayed request, trace off",
         allocRelayOff,
         "2 x floor post",
         allocFloorPost,
         2,
         {},
         Unit::Allocations},
        {"heap allocations per relayed request, levels 1-3",
         allocRelayOn,
         "2 x floor post",
         allocFloorPost,
         2,
         {},
         Unit::Allocations},
        {"heap allocations per error round, trace off",
         allocErrorRoundOff,
         roundTasks,
         allocFloorErrorRound,
         1,
         {},
         Unit::Allocations},
        {"heap allocations per error round, levels 1-3",
         allocErrorRoundOn,
         roundTasks,
         allocFloorErrorRound,
         1,
         {},
         Unit::Allocations},
    };
    return table;
}

const char* counterOf(Unit unit) {
    return unit == Unit::Allocations ? kAllocations : kPerOperation;
}

const char* floorCounterOf(Unit unit) {
    return unit == Unit::Allocations ? kAllocations : kFloorPerOperation;
}

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Seconds per operation, or allocations per operation, as the table shows them.
std::string shown(double value, Unit unit) {
    switch (unit) {
    case Unit::Nanoseconds:
        return printed(value < 1e-8 ? "%.2f ns" : "%.0f ns", value * 1e9);
    case Unit::Round:
        return printed("%.1f µs", value * 1e6) + printed(" (%.0f rounds/s)", 1.0 / value);
    case Unit::Allocations:
        return printed("%.2f", value);
    }
    return {};
}

int cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return CPU_COUNT(&set);
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const std::string name = run.run_name.function_name;
        if (run.error_occurred) {
            mFailed.push_back(name);
            continue;
        }
        mRepetitions = std::max<long>(mRepetitions, static_cast<long>(run.repetitions));
        Values& values = mValues[name];
        for (const auto& [counterName, value] : run.counters) {
            if (run.run_type == Run::RT_Iteration) {
                values.perRepetition[counterName].push_back(value.value);
            } else if (run.aggregate_name == "median") {
                values.median[counterName] = value.value;
            }
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> CollectingReporter::counter(const std::string& benchmark,
                                                  const std::string& name) const {
    const auto found = mValues.find(benchmark);
    if (found == mValues.end()) {
        return std::nullopt;
    }
    if (const auto median = found->second.median.find(name); median != found->second.median.end()) {
        return median->second;
    }
    if (const auto values = found->second.perRepetition.find(name);
        values != found->second.perRepetition.end() && !values->second.empty()) {
        return bench::median(values->second);
    }
    return std::nullopt;
}

bool printSummary(const CollectingReporter& results, std::ostream& out) {
    out << "\nSummary: " << cores() << " cores (nproc); median of " << results.repetitions()
        << " repetitions, each figure timed alternately with its floor in the same benchmark\n\n";
    out << "| figure | value | floor | floor value | ratio | target |\n";
    out << "|---|---:|---|---:|---:|---|\n";
    bool complete = true;
    for (const Row& row : rows()) {
        const char* counter = counterOf(row.unit);
        const std::optional<double> value = results.counter(row.benchmark, counter);
        if (!value) {
            // A benchmark left out by a filter is no fault; the row just stays empty.
            out << "| " << row.figure << " | not run | | | | |\n";
            continue;
        }
        out << "| " << row.figure << " | " << shown(*value, row.unit) << " | ";
        if (row.floorBenchmark == nullptr) {
            out << "| | | |\n";
            continue;
        }
        const std::optional<double> floorValue =
            results.counter(row.floorBenchmark, floorCounterOf(row.unit));
        if (!floorValue) {
            out << row.floorName << " | not run | | |\n";
            continue;
        }
        const double floor = row.floorFactor * *floorValue;
        out << row.floorName << " | " << shown(floor, row.unit) << " | ";
        // An allocation count far below one per operation makes no meaningful ratio.
        const bool comparable = row.unit == Unit::Allocations ? floor >= 0.01 : floor > 0;
        if (!comparable) {
            out << "- | |\n";
            continue;
        }
        // Timed alongside its floor: the median of the repetitions' own ratios.
        const std::optional<double> pairedRatio =
            row.unit == Unit::Allocations ? std::nullopt : results.counter(row.benchmark, kRatio);
        const double ratio = pairedRatio ? *pairedRatio / row.floorFactor : *value / floor;
        out << printed("%.2f", ratio) << " | ";
        if (row.target) {
            out << printed("<= %.1f", *row.target) << (ratio <= *row.target ? " met" : " MISSED");
        }
        out << " |\n";
    }
    if (results.anyFailed()) {
        out << "\nSome benchmarks failed; their figures are missing.\n";
        complete = false;
    }
    return complete;
}

} // namespace tarn::bench
