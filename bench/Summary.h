// The summary table printed after every benchmark has run: each figure of the module beside
// its floor, measured in the same run, with the ratio and, where there is one, the target.
//
// The reporter passes every result on to the console as usual and keeps the counters that the
// summary needs: "per_op", "floor_per_op" and their processor-time twins "cpu_per_op" and
// "floor_cpu_per_op" (seconds per operation), "ratio", "cpu_ratio" and "allocations" (per
// operation). With repetitions the median is shown, with the lowest and highest beside it, and
// the console shows only the aggregates of the repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarn::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The median of a benchmark's counter over its repetitions; empty if it did not run.
    std::optional<double> counter(const std::string& benchmark, const std::string& name) const;
    // The lowest and the highest of a benchmark's counter over its repetitions.
    std::optional<std::pair<double, double>> spread(const std::string& benchmark,
                                                    const std::string& name) const;
    bool anyFailed() const { return !mFailed.empty(); }
    long repetitions() const { return mRepetitions; }

private:
    struct Values {
        std::map<std::string, std::vector<double>> perRepetition;
        std::map<std::string, double> median;
    };
    std::map<std::string, Values> mValues;
    std::vector<std::string> mFailed;
    long mRepetitions = 1;
};

// Prints the summary as a Markdown table. Returns false if a figure is missing.
bool printSummary(const CollectingReporter& results, std::ostream& out);

} // namespace tarn::bench
