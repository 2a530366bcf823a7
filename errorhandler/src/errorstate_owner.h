// The statechart's view of its owner: the error handler, whose operations the reactions call.
//
// errorstate.cpp includes this header with angle brackets, so that a build which puts another
// folder first on the include path (the chart's tests, with a recording owner) is served from
// there instead.
#pragma once

#include "errorhandler.h"
