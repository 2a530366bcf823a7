// An owner for the statechart that does nothing, so that a benchmark of the chart measures the
// chart and its base alone.
//
// The benchmark compiles errorstate.cpp with this folder first on the include path, so the
// chart's reactions call this class in place of the real handler. The plain copy of the chart
// (plain_chart.h) calls the same class, so both charts pay the same for their owner.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandler {
public:
    void softswitchUnconsumed() {}
    void prepareForOff() {}
    void setErrorPresent(bool) {}
    void notifySystemState(SystemState) {}
    void requestSystemState(SystemState) {}
    void requestEngineReboot() {}
    void signalSoftswitchToErrorService() {}
};

} // namespace tarn::dvcprx::dalt_mirel
