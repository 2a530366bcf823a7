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
    // Missing: the expected line. Unexpected: the line it would take in the scenario, that of
    // the expected line it came before, or the line after its command's last line.
    int line = 0;
    std::string text;
};

std::vector<Difference> compareExpectations(const std::vector<RecordedBlock>& blocks);

// "SOURCE:LINE: missing: TEXT" or "SOURCE:LINE: unexpected: TEXT".
std::string describe(const std::string& sourceName, const Difference& difference);

// For a run without differences: "SOURCE: N commands, M lines match".
std::string describeMatch(const std::string& sourceName, const std::vector<RecordedBlock>& blocks);

} // namespace tarn::sim
