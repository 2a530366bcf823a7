/*
 * Boils a run down to one sentence and an exit status, and tells from one log's counts whether it
 * was a trace log at all. The caller takes the running counts before and after each log, has
 * LogShape::of subtract them and hands the result to unreadable, collecting its complaints. judge
 * then tries the cases in a fixed order and returns at the first that fits: unreadable logs, no
 * record of the module, findings or a broken promise, nothing wrong.
 */
#include "Verdict.h"

#include "LogRecord.h"

namespace tarn::tracelog {

namespace {

std::string plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The reasons are tried in order and the first that applies hides the rest: with 2 records not
// understood and 5000 foreign ones, only the 2 are mentioned.
std::string noRecordOfTheModule(const InputCounts& counts) {
    if (counts.notUnderstood > 0) {
        return "no record of the module understood: " + plural(counts.notUnderstood, "record", "records") +
               " tagged " + moduleTag + " whose text is none of its own";
    }
    if (counts.outsideTime > 0) {
        return std::string("no record of the module between --since and --until: ") +
               plural(counts.outsideTime, "record", "records") + " outside";
    }
    return std::string("no record of the module (tag ") + moduleTag +
           "): " + plural(counts.foreign, "record", "records") + " of other components";
}

} // namespace

LogShape LogShape::of(const InputCounts& before, const InputCounts& after) {
    // Foreign records and those outside the time window count too, so a log filtered down to
    // nothing still shows that it has the layout.
    const auto records = [](const InputCounts& counts) {
        return counts.module + counts.notUnderstood + counts.foreign + counts.outsideTime;
    };
    return LogShape{after.lines - before.lines, after.blank - before.blank, after.binary - before.binary,
                    records(after) - records(before)};
}

std::optional<std::string> unreadable(const LogShape& shape, bool givenFormat) {
    // Must come before the blank test: 0 lines equal 0 blank ones, so an empty log would be said
    // to hold blank lines.
    if (shape.lines == 0) {
        return "is empty";
    }
    // One line with NUL bytes is enough, even when other lines gave records.
    if (shape.binary > 0) {
        return "is not a text log: " + plural(shape.binary, "line holds", "lines hold") +
               " NUL bytes (a compressed or binary file?)";
    }
    if (shape.lines == shape.blank) {
        return "holds only blank lines";
    }
    if (shape.records == 0) {
        return std::string("holds no line in the layout ") +
               (givenFormat ? "that --format gives"
                            : "of the stand-in trace library; --format gives another");
    }
    return std::nullopt;
}

Verdict judge(const std::vector<std::string>& problems, const InputCounts& counts, const Findings& findings,
              const PromiseSteps* promises, const Summary& summary) {
    // One unreadable log decides the status even when the others hold findings. With three, the
    // sentence gives the first one's reason and "2 more logs cannot be read".
    if (!problems.empty()) {
        std::string sentence = problems.front();
        if (problems.size() > 1) {
            sentence += "; " + plural(problems.size() - 1, "more log", "more logs") + " cannot be read";
        }
        return Verdict{sentence, exitStatus::unreadable};
    }
    if (counts.module == 0) {
        return Verdict{noRecordOfTheModule(counts), exitStatus::noModule};
    }
    const std::optional<Finding> worst = findings.worst();
    const std::optional<std::string> breach = promises ? promises->breachHeadline() : std::nullopt;
    // A breach adds one to the count: 3 findings and a breach make 4, so the sentence ends in
    // "(and 3 more findings below)".
    const std::size_t all = findings.count() + (breach ? 1 : 0);
    if (all > 0) {
        // A chart stuck when the log ends comes first: it is what the device shows now.
        std::string sentence = breach && !findings.stuck() ? *breach : worst->headline;
        if (all > 1) {
            sentence += " (and " + plural(all - 1, "more finding", "more findings") + " below)";
        }
        return Verdict{sentence, exitStatus::found};
    }
    std::string sentence = "nothing went wrong that the log shows (" +
                           plural(summary.episodeCount(), "error episode", "error episodes") + ")";
    if (promises && promises->judgesAny(counts)) {
        sentence += "; the promises it lets the checker judge hold";
    }
    return Verdict{sentence, exitStatus::nothingFound};
}

} // namespace tarn::tracelog
