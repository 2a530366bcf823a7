// The trace levels that a run shows, which may be fewer than the trace library has on.
//
// A sequence diagram marks each change of the statechart's state, and reads it from the
// machine's level-2 lines. While the machine is watched for a diagram, the library keeps level 2
// on whatever levels the run asks for; the lines of a level the run does not show are recorded
// apart from the printed ones, so that the printed run, its check and its promises stay the same.
// Unwatched, every line the library writes is shown.
#pragma once

#include <string>

namespace tarn::sim {

// Enables exactly these levels (a list that isTraceLevelList accepts) for the run, and level 2
// besides while the machine is watched.
void showTraceLevels(const std::string& levels);
bool isTraceLevelShown(int level);

// Takes effect with the next showTraceLevels.
void watchMachineStates(bool watching);

} // namespace tarn::sim
