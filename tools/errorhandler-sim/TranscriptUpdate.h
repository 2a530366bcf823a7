// --update: a transcript whose expected lines are made those of the run.
//
// The comparison already says which expected lines the run did not give and where each line it
// gave in addition belongs; the update removes the one and inserts the other there. Every other
// line (the commands, comments, blank lines, and the expected lines that matched) stays as it
// is, byte for byte, so that the change to review is the change of the output alone.
#pragma once

#include "ExpectationCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarn::sim {

// The transcript with each missing line removed and each unexpected line inserted before the
// line it would take. Inserted lines end as the transcript's first line does ("\r\n" or "\n").
std::string updatedTranscript(std::string_view transcript, const std::vector<Difference>& differences);

// "SOURCE: updated, N expected lines removed, M added".
std::string describeUpdate(const std::string& sourceName, const std::vector<Difference>& differences);

} // namespace tarn::sim
