// Listens to the platform stand-ins for as long as it lives: the module's calls on them and the
// error sets' reports (as the shared observer yields them), the trace library's records and the
// assertion service's reports all become output lines of the recorder.
//
// The stand-ins keep their own behaviour; the observers only watch. An assertion report ends
// the run: after its line is recorded, onAssertion is called, and it must not return. A trace
// library record goes to alsoTo as well, when one is given; a record of a level that the run does
// not show (ShownTraceLevels.h) is recorded as unprinted and goes nowhere else.
#pragma once

#include "Recorder.h"

#include <StandInObserver.h>
#include <fen_rask_host.h>

#include <functional>

namespace tarn::sim {

class StandInObservers {
public:
    StandInObservers(Recorder& recorder, bool traceLocation, std::function<void()> onAssertion,
                     fen::rask::Sink alsoTo = {});
    ~StandInObservers();
    StandInObservers(const StandInObservers&) = delete;
    StandInObservers& operator=(const StandInObservers&) = delete;

private:
    calls::StandInObserver mCalls;
};

} // namespace tarn::sim
