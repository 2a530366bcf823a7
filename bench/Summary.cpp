/*
 * Collects the benchmarks' counters and turns them into the closing Markdown table. During the
 * run, ReportRuns files the counters under the benchmark's function name and passes a reduced set
 * of runs to the console. Afterwards printSummary walks the fixed list from rows() and looks each
 * figure up through counter() and spread(), so it has to be called once the benchmarks are done.
 * Timed rows use the ratio recorded in the benchmark itself, while allocation rows divide the
 * counts of two benchmarks. Times stay in seconds until shown() scales them for printing.
 */
#include "Summary.h"

#include "Benchmarks.h"
#include "Threads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tarn::bench {

namespace {

// These names are matched exactly against the recorded counters. A name that no run recorded gives
// an empty optional, so the row reads "not run" or the cell stays blank; nothing reports the
// mismatch.
constexpr char kPerOperation[] = "per_op";
constexpr char kCpuPerOperation[] = "cpu_per_op";
constexpr char kFloorPerOperation[] = "floor_per_op";
constexpr char kFloorCpuPerOperation[] = "floor_cpu_per_op";
constexpr char kRatio[] = "ratio";
constexpr char kCpuRatio[] = "cpu_ratio";
constexpr char kAllocations[] = "allocations";

// Besides the scale, the unit picks the path through printSummary: Allocations rows read
// "allocations" and go to printAllocationRow, the other two read "per_op" and go to printTimedRow.
enum class Unit { Nanoseconds, Round, Allocations };
// What a target bounds: the ratio to the floor, or the figure itself.
enum class Bound { Ratio, Value };

// One line of the table. Only timed rows may leave floorBenchmark null: printAllocationRow looks
// it up without a check, and a std::string must not be built from a null pointer.
struct Row {
    const char* figure;
    const char* benchmark;
    const char* floorName;
    // Where the floor's figure is: the same benchmark's floor counters (timed figures), another
    // benchmark's allocations, or none for the floor's own rows.
    const char* floorBenchmark;
    // Floor figures are multiplied by this and recorded ratios divided by it, so it must not be
    // zero. With 2, a floor of 100 ns shows as 200 ns and a recorded ratio of 4.84 as 2.42.
    double floorFactor; // the floor is this many times that figure
    Unit unit;
    // The limit is inclusive. Empty means the figure is shown without a verdict.
    std::optional<double> target;
    // Allocation rows need Bound::Value, because printAllocationRow hands judged() a ratio of 0,
    // which would meet any ratio limit that is not negative.
    Bound bound;
};

// Targets that an instruction count judges (./dev count) are not repeated here: the timed rows
// keep those that only a clock shows (the round trips, which wait for a thread to wake).
const std::vector<Row>& rows() {
    using namespace names;
    using U = Unit;
    using B = Bound;
    // The texts are static because the table, which outlives this call, keeps only pointers to
    // them.
    static constexpr char twoPosts[] = "2 x floor post, pipelined";
    // Several rows carry the same figure text but name different benchmarks: each pairs the relay
    // with another floor and has its own measurement, so their values need not agree.
    static constexpr char composite[] =
        "2 floor tasks (one a controller request) + the plain chart's 2 events";
    static constexpr char peer[] = "Boost peer: asynchronous_state_machine on fifo_scheduler";
    static constexpr char roundTrip[] = "floor post, round trip";
    static constexpr char roundTasks[] = "the round's tasks on the bare active object";
    static constexpr char plainChart[] = "plain boost::statechart::state_machine";
    static constexpr char chartOffName[] = "the same chart, trace off";
    static constexpr char twoAllocations[] = "2 x floor post";
    static constexpr char builtInLayout[] = "the same lines, built-in layout";
    static constexpr char summaryOnly[] = "the same lines, summary only";
    static constexpr std::optional<double> none;
    // clang-format off
    static const std::vector<Row> table{
        {"floor: post from another thread, pipelined (per task)", floorPipelined, "", nullptr, 1, U::Nanoseconds, none, B::Ratio},
        {"floor: post from another thread, round trip", floorRoundTrip, "", nullptr, 1, U::Nanoseconds, none, B::Ratio},
        {"floor: an error round's tasks on the bare active object", floorErrorRound, "", nullptr, 1, U::Round, none, B::Ratio},
        {"relay requestSystemState, pipelined, trace off", relayPipelinedOff, twoPosts, relayPipelinedOff, 2, U::Nanoseconds, none, B::Ratio},
        {"relay requestSystemState, pipelined, trace off", relayPipelinedComposite, composite, relayPipelinedComposite, 1, U::Nanoseconds, none, B::Ratio},
        {"relay requestSystemState, pipelined, trace off", peerPipelined, peer, peerPipelined, 1, U::Nanoseconds, none, B::Ratio},
        {"relay requestSystemState, pipelined, levels 1-3", relayPipelinedOn, twoPosts, relayPipelinedOn, 2, U::Nanoseconds, none, B::Ratio},
        {"relay requestSystemState, pipelined, levels 1-3, lines dropped at once", relayPipelinedDropped, twoPosts, relayPipelinedDropped, 2, U::Nanoseconds, none, B::Ratio},
        {"relay requestSystemState, round trip, trace off", relayRoundTripOff, roundTrip, relayRoundTripOff, 1, U::Nanoseconds, 1.3, B::Ratio},
        {"relay requestSystemState, round trip, trace off", peerRoundTrip, peer, peerRoundTrip, 1, U::Nanoseconds, 1.0, B::Ratio},
        {"relay requestSystemState, round trip, levels 1-3", relayRoundTripOn, roundTrip, relayRoundTripOn, 1, U::Nanoseconds, none, B::Ratio},
        {"error round, trace off", errorRoundOff, roundTasks, errorRoundOff, 1, U::Round, none, B::Ratio},
        {"error round, levels 1-3", errorRoundOn, roundTasks, errorRoundOn, 1, U::Round, none, B::Ratio},
        {"chart: process_event(EvRequestSystemState), trace off", chartOff, plainChart, chartOff, 1, U::Nanoseconds, none, B::Ratio},
        {"chart: process_event(EvRequestSystemState), levels 1-3", chartOn, plainChart, chartOn, 1, U::Nanoseconds, none, B::Ratio},
        {"chart: process_event(EvRequestSystemState), levels 1-3, lines dropped at once", chartDropped, chartOffName, chartDropped, 1, U::Nanoseconds, 4.0, B::Ratio},
        {"trace reader, per line of a million: --format, the built-in layout as a pattern", traceReaderFormat, builtInLayout, traceReaderFormat, 1, U::Nanoseconds, 2.0, B::Ratio},
        {"trace reader, per line of a million: --trace-json written", traceReaderTraceJson, summaryOnly, traceReaderTraceJson, 1, U::Nanoseconds, none, B::Ratio},
        {"trace statement at a disabled level", traceDisabled, "empty call into a shared library", traceDisabled, 1, U::Nanoseconds, 2.0, B::Ratio},
        {"heap allocations per relayed request, trace off", allocRelayOff, twoAllocations, allocFloorPost, 2, U::Allocations, 0.0, B::Value},
        {"heap allocations per relayed request, round trip, trace off", allocRelayRoundTrip, twoAllocations, allocFloorPost, 2, U::Allocations, 0.0, B::Value},
        {"heap allocations per relayed request, levels 1-3", allocRelayOn, twoAllocations, allocFloorPost, 2, U::Allocations, none, B::Value},
        {"heap allocations per relayed request, levels 1-3, lines dropped at once", allocRelayDropped, twoAllocations, allocFloorPost, 2, U::Allocations, 8.0, B::Value},
        {"heap allocations per error round, trace off", allocErrorRoundOff, roundTasks, allocFloorErrorRound, 1, U::Allocations, none, B::Value},
        {"heap allocations per error round, levels 1-3", allocErrorRoundOn, roundTasks, allocFloorErrorRound, 1, U::Allocations, none, B::Value},
    };
    // clang-format on
    return table;
}

// The format must take exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Seconds per operation, or allocations per operation, as the table shows them.
std::string shown(double value, Unit unit) {
    switch (unit) {
    case Unit::Nanoseconds:
        // Below 10 ns two decimals are kept, since whole nanoseconds would hide the difference:
        // 8.4e-9 gives "8.40 ns", 1.234e-7 gives "123 ns".
        return printed(value < 1e-8 ? "%.2f ns" : "%.0f ns", value * 1e9);
    case Unit::Round:
        // The rate is the reciprocal of the unscaled seconds: 2.5e-5 gives "25.0 µs (40000
        // rounds/s)".
        return printed("%.1f µs", value * 1e6) + printed(" (%.0f rounds/s)", 1.0 / value);
    case Unit::Allocations:
        return printed("%.2f", value);
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

// The factor is applied before the unit is converted; a missing counter becomes an empty cell.
std::string shown(const std::optional<double>& value, Unit unit, double factor = 1) {
    return value ? shown(*value * factor, unit) : "";
}

// "2.42 (2.30-2.61)": the median of the repetitions' ratios, then the lowest and the highest.
std::string shownRatio(const CollectingReporter& results, const Row& row, const char* counter) {
    // This is still the ratio to a single floor figure; the row's factor is divided out below, for
    // the median and both ends of the spread alike.
    const std::optional<double> ratio = results.counter(row.benchmark, counter);
    if (!ratio) {
        return "";
    }
    std::string text = printed("%.2f", *ratio / row.floorFactor);
    // With one repetition the lowest and highest would equal the median, so the brackets are left
    // out. With a factor of 2, a median of 4.84 and a spread of 4.60 to 5.22 give "2.42
    // (2.30-2.61)".
    if (const auto spread = results.spread(row.benchmark, counter); spread && results.repetitions() > 1) {
        text += printed(" (%.2f", spread->first / row.floorFactor) +
                printed("-%.2f)", spread->second / row.floorFactor);
    }
    return text;
}

std::string judged(const Row& row, double ratio, double value) {
    if (!row.target) {
        return "";
    }
    const bool ratioBound = row.bound == Bound::Ratio;
    // A count is judged as the table shows it, to two places.
    const double judgedValue = ratioBound ? ratio : std::round(value * 100) / 100;
    return printed(ratioBound ? "ratio <= %.2f" : "value <= %.0f", *row.target) +
           (judgedValue <= *row.target ? " met" : " MISSED");
}

// Takes a copy so that sorting leaves the caller's repetitions in order. The list must not be
// empty, as the even case reads the element before the middle: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printTimedRow(const CollectingReporter& results, const Row& row, double value, std::ostream& out) {
    const std::optional<double> cpu = results.counter(row.benchmark, kCpuPerOperation);
    out << "| " << row.figure << " | " << shown(value, row.unit) << " | " << shown(cpu, row.unit) << " | ";
    // A floor's own row has nothing to be compared with. Its six remaining cells are written empty
    // to keep the nine columns of the header, and a target on such a row would not be judged.
    if (row.floorBenchmark == nullptr) {
        out << "| | | | | |\n";
        return;
    }
    const std::optional<double> floor = results.counter(row.floorBenchmark, kFloorPerOperation);
    const std::optional<double> floorCpu = results.counter(row.floorBenchmark, kFloorCpuPerOperation);
    // The recorded ratio is used instead of dividing the two cells. A median of ratios can differ
    // from the ratio of two medians, so the printed figures need not divide out exactly.
    const std::optional<double> ratio = results.counter(row.benchmark, kRatio);
    out << row.floorName << " | " << shown(floor, row.unit, row.floorFactor) << " | "
        << shown(floorCpu, row.unit, row.floorFactor) << " | " << shownRatio(results, row, kRatio) << " | "
        << shownRatio(results, row, kCpuRatio) << " | "
        << (ratio ? judged(row, *ratio / row.floorFactor, value) : "") << " |\n";
}

// Allocations have no recorded ratio and no processor time, so the ratio is computed here and the
// cpu columns stay blank.
void printAllocationRow(const CollectingReporter& results, const Row& row, double value, std::ostream& out) {
    out << "| " << row.figure << " | " << shown(value, row.unit) << " | | " << row.floorName << " | ";
    // The floor comes from another benchmark, which a filter may have left out. The target bounds
    // the count alone, so it is judged even then.
    const std::optional<double> floorValue = results.counter(row.floorBenchmark, kAllocations);
    if (!floorValue) {
        out << "not run | | | | " << judged(row, 0, value) << " |\n";
        return;
    }
    // With a factor of 2 and 1.5 allocations per floor operation the floor is 3, and a value of 6
    // gives a ratio of 2.00.
    const double floor = row.floorFactor * *floorValue;
    // An allocation count far below one per operation makes no meaningful ratio.
    const std::string ratio = floor >= 0.01 ? printed("%.2f", value / floor) : "-";
    out << shown(floor, row.unit) << " | | " << ratio << " | | " << judged(row, 0, value) << " |\n";
}

} // namespace

// Can be called many times in one run, so everything here adds to what earlier calls stored.
void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // The function name leaves out arguments and repetition suffixes. Single repetitions and
        // their aggregates therefore meet in one entry, but so would benchmarks that differ only
        // in their arguments.
        const std::string name = run.run_name.function_name;
        // A failed run adds no counters, so it cannot distort a median; its name is kept and later
        // makes printSummary return false.
        if (run.error_occurred) {
            mFailed.push_back(name);
            continue;
        }
        mRepetitions = std::max<long>(mRepetitions, static_cast<long>(run.repetitions));
        Values& values = mValues[name];
        for (const auto& [counterName, value] : run.counters) {
            // Single repetitions are gathered for the spread and as a fallback for the median. Of
            // the aggregates only the median is stored; mean and deviation are passed over.
            if (run.run_type == Run::RT_Iteration) {
                values.perRepetition[counterName].push_back(value.value);
            } else if (run.aggregate_name == "median") {
                values.median[counterName] = value.value;
            }
        }
    }
    // The repetitions are kept for their spread, but the console shows only their aggregates.
    std::vector<Run> shown;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(shown),
                 [](const Run& run) { return run.run_type == Run::RT_Aggregate || run.repetitions <= 1; });
    // A batch holding nothing but single runs of a repeated benchmark leaves nothing to print.
    if (!shown.empty()) {
        ConsoleReporter::ReportRuns(shown);
    }
}

std::optional<double> CollectingReporter::counter(const std::string& benchmark,
                                                  const std::string& name) const {
    const auto found = mValues.find(benchmark);
    if (found == mValues.end()) {
        return std::nullopt;
    }
    // The library's own median comes first. Without repetitions there is no such aggregate, and
    // the median is worked out from the stored values.
    if (const auto median = found->second.median.find(name); median != found->second.median.end()) {
        return median->second;
    }
    if (const auto values = found->second.perRepetition.find(name);
        values != found->second.perRepetition.end() && !values->second.empty()) {
        return bench::median(values->second);
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> CollectingReporter::spread(const std::string& benchmark,
                                                                    const std::string& name) const {
    const auto found = mValues.find(benchmark);
    if (found == mValues.end()) {
        return std::nullopt;
    }
    const auto values = found->second.perRepetition.find(name);
    // An empty list must stop here, because minmax_element would return end iterators that are
    // dereferenced below.
    if (values == found->second.perRepetition.end() || values->second.empty()) {
        return std::nullopt;
    }
    const auto [lowest, highest] = std::minmax_element(values->second.begin(), values->second.end());
    return std::make_pair(*lowest, *highest);
}

// The result reflects failed runs only: a missed target or a benchmark that was filtered out still
// returns true.
bool printSummary(const CollectingReporter& results, std::ostream& out) {
    out << "\nSummary: " << threads::processorCount() << " cores (nproc), " << threads::placement()
        << "; median of " << results.repetitions()
        << " repetitions (lowest-highest in brackets), each figure timed alternately with its floor in the "
           "same benchmark; cpu is the working thread's processor time\n\n";
    // Each row printer must write these nine cells, blank ones included, or the later columns
    // shift.
    out << "| figure | value | cpu | floor | floor value | floor cpu | ratio | cpu ratio | target |\n";
    out << "|---|---:|---:|---|---:|---:|---:|---:|---|\n";
    for (const Row& row : rows()) {
        const bool allocations = row.unit == Unit::Allocations;
        // This counter decides whether the row counts as run. Other missing counters only leave
        // their own cells blank or, for an allocation floor, "not run".
        const std::optional<double> value =
            results.counter(row.benchmark, allocations ? kAllocations : kPerOperation);
        if (!value) {
            // A benchmark left out by a filter is no fault; the row just stays empty.
            out << "| " << row.figure << " | not run | | " << row.floorName << " | | | | | |\n";
            continue;
        }
        if (allocations) {
            printAllocationRow(results, row, *value, out);
        } else {
            printTimedRow(results, row, *value, out);
        }
    }
    if (results.anyFailed()) {
        out << "\nSome benchmarks failed; their figures are missing.\n";
        return false;
    }
    return true;
}

} // namespace tarn::bench
