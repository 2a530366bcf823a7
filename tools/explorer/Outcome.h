// What one more letter does to a run, as the key check compares it between two sequences that
// reached the same key: the calls the module made, the checker's verdict and the key it leads to.
//
// The calls are compared as the key tells states apart: each party's calls in its own order, a
// call that comes again at once kept once, a set's report without its subscriber's number and
// with its errors as a set. A held request, notification or report repeated, or a list holding
// an error twice, is then the same call as its one copy; whatever a promise makes of the
// repetition shows in the verdict and the next key, which are compared whole.
#pragma once

#include <Outbound.h>

#include <string>
#include <vector>

namespace tarn::explorer {

struct Outcome {
    std::vector<std::string> calls;
    std::string verdict; // empty while every promise holds
    std::string key;
};

std::vector<std::string> comparableCalls(const std::vector<calls::Outbound>& calls);

// What differs between a and b, or nothing.
std::string differenceOf(const Outcome& a, const Outcome& b);

} // namespace tarn::explorer
