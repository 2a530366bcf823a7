// Listens to the platform stand-ins for as long as it lives and hands each call of the module
// they see to a sink, as an Outbound: the host's confirmations, the connector's and the
// controller-state service's calls, the error service's calls and the error sets' reports.
//
// A call into the module that a stand-in makes from inside the module's call (the controller's
// answer to a request) goes to inside, when one is given.
//
// The stand-ins keep their own behaviour; the observer only watches. One observer exists at a
// time: each stand-in holds one observer of each kind.
#pragma once

#include "InsideCalls.h"
#include "RecordingClient.h"

namespace tarn::calls {

class StandInObserver {
public:
    explicit StandInObserver(CallSink sink, InsideCallSink inside = {});
    ~StandInObserver();
    StandInObserver(const StandInObserver&) = delete;
    StandInObserver& operator=(const StandInObserver&) = delete;
};

} // namespace tarn::calls
