// A recording stand-in for the error handler, the statechart's owner.
//
// The chart's tests compile errorstate.cpp with this folder first on the include path, so the
// chart calls this class in place of the real handler. Each call is recorded as a short text,
// in order, in a log that a test may hold beyond the owner's life; the functions in ownerCall
// build the same texts for the expectations.
#pragma once

#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <memory>
#include <string>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

using CallLog = std::vector<std::string>;

namespace ownerCall {

inline std::string softswitchUnconsumed() {
    return "softswitchUnconsumed()";
}
inline std::string prepareForOff() {
    return "prepareForOff()";
}
inline std::string setErrorPresent(bool present) {
    return std::string("setErrorPresent(") + (present ? "true" : "false") + ")";
}
inline std::string notifySystemState(SystemState state) {
    return "notifySystemState(" + std::to_string(state) + ")";
}
inline std::string requestSystemState(SystemState state) {
    return "requestSystemState(" + std::to_string(state) + ")";
}
inline std::string requestEngineReboot() {
    return "requestEngineReboot()";
}
inline std::string signalSoftswitchToErrorService() {
    return "signalSoftswitchToErrorService()";
}

} // namespace ownerCall

class ErrorHandler {
public:
    void softswitchUnconsumed() { calls->push_back(ownerCall::softswitchUnconsumed()); }
    void prepareForOff() { calls->push_back(ownerCall::prepareForOff()); }
    void setErrorPresent(bool present) { calls->push_back(ownerCall::setErrorPresent(present)); }
    void notifySystemState(SystemState state) { calls->push_back(ownerCall::notifySystemState(state)); }
    void requestSystemState(SystemState state) { calls->push_back(ownerCall::requestSystemState(state)); }
    void requestEngineReboot() { calls->push_back(ownerCall::requestEngineReboot()); }
    void signalSoftswitchToErrorService() { calls->push_back(ownerCall::signalSoftswitchToErrorService()); }

    const std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();
};

} // namespace tarn::dvcprx::dalt_mirel
