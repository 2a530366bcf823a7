// --check: each command's output against the lines that the scenario expects of it.
//
// The lines of one command are compared as sequences, so that one missing or extra line is
// reported alone and does not make every line after it differ. Blanks and '\r' at the ends
// of lines do not count.
#pragma once

#include "Recorder.h"

#include <string>
#include <vector>

namespace tarn::sim {

struct Difference {
    enum class Kind { Missing, Unexpected };
    Kind kind = Kind::Missing;
    int line = 0; // Missing: the expected line; Unexpected: the scenario line it came after
    std::string text;
};

std::vector<Difference> compareExpectations(const std::vector<RecordedBlock>& blocks);

// "SOURCE:LINE: missing: TEXT" or "SOURCE:LINE: unexpected: TEXT".
std::string describe(const std::string& sourceName, const Difference& difference);

} // namespace tarn::sim
