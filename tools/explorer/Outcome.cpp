/*
 * Turns the calls of a step into lines of text that can be compared between runs, and words the
 * first difference between two outcomes. Each call is normalised, rendered and appended to its
 * party's list; the lists are then joined in party order, so how the parties' calls interleave has
 * no effect.
 */
#include "Outcome.h"

#include <CallText.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace tarn::explorer {

namespace {

using calls::Outbound;
using Kind = Outbound::Kind;

// Module is the last of the parties.
constexpr std::size_t parties = static_cast<std::size_t>(calls::Party::Module) + 1;

// Takes the call by value, since a report's errors are reordered and thinned out here. Sorting
// comes first because std::unique drops only neighbouring twins.
std::string textOf(Outbound call) {
    if (call.kind == Kind::Report) {
        call.subscriber = 0;
        const auto fields = [](const calls::ReportedError& error) {
            return std::tie(error.type, error.code, error.mri);
        };
        std::sort(call.errors.begin(), call.errors.end(),
                  [&fields](const auto& a, const auto& b) { return fields(a) < fields(b); });
        call.errors.erase(
            std::unique(call.errors.begin(), call.errors.end(),
                        [&fields](const auto& a, const auto& b) { return fields(a) == fields(b); }),
            call.errors.end());
    }
    return calls::lineOf(call);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : ", ") + line;
    }
    return text.empty() ? "none" : text;
}

} // namespace

std::vector<std::string> comparableCalls(const std::vector<Outbound>& calls) {
    std::array<std::vector<std::string>, parties> byParty;
    for (const Outbound& call : calls) {
        std::vector<std::string>& lines = byParty[static_cast<std::size_t>(calls::partyOf(call))];
        std::string line = textOf(call);
        // Only an immediate repeat within one party is dropped: A, A, B, A becomes A, B, A.
        if (lines.empty() || lines.back() != line) {
            lines.push_back(std::move(line));
        }
    }
    std::vector<std::string> all;
    for (std::vector<std::string>& lines : byParty) {
        std::move(lines.begin(), lines.end(), std::back_inserter(all));
    }
    return all;
}

// Compares calls, then verdict, then key, and returns at the first mismatch, so later differences
// go unmentioned.
std::string differenceOf(const Outcome& a, const Outcome& b) {
    if (a.calls != b.calls) {
        return "the calls differ: " + joined(a.calls) + " against " + joined(b.calls);
    }
    if (a.verdict != b.verdict) {
        return "the verdicts differ: " + (a.verdict.empty() ? "holds" : a.verdict) + " against " +
               (b.verdict.empty() ? "holds" : b.verdict);
    }
    if (a.key != b.key) {
        return "the next keys differ: " + a.key + " against " + b.key;
    }
    return {};
}

} // namespace tarn::explorer
