// The class that owns the statechart, as errorstate.h names it: the error handler.
//
// errorstate.h includes this header with angle brackets, so that a build which puts another
// folder first on the include path (the chart double, with a recording owner) names its own
// owner instead.
#pragma once

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandler;
using ChartOwner = ErrorHandler;

} // namespace tarn::dvcprx::dalt_mirel
