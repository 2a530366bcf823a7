// The phase of a running chart, read from its active leaf, to hold against the phase that its
// owner's calls show.
#pragma once

#include "chart_phases.h"

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandlerStateMachine;

Phase phaseOf(const ErrorHandlerStateMachine& machine);

} // namespace tarn::dvcprx::dalt_mirel
