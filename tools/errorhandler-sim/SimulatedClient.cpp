/*
 * Turns each notification into one output line and hands it to the recorder at once, keeping no
 * state of its own.
 */
#include "SimulatedClient.h"

#include "SystemStateNames.h"

#include <string>

namespace tarn::sim {

SimulatedClient::SimulatedClient(Recorder& recorder) : mRecorder(recorder) {}

void SimulatedClient::softswitchUnconsumed() {
    mRecorder.emit("< client softswitchUnconsumed");
}

void SimulatedClient::prepareForOff() {
    mRecorder.emit("< client prepareForOff");
}

void SimulatedClient::setErrorPresent(bool present) {
    // True and false are written as words, not as 1 and 0.
    mRecorder.emit(std::string("< client setErrorPresent ") + (present ? "true" : "false"));
}

void SimulatedClient::notifyDeviceState(std::int32_t first, std::int32_t second) {
    // The values 3 and 7 give "< client notifyDeviceState 3 7".
    mRecorder.emit("< client notifyDeviceState " + std::to_string(first) + ' ' + std::to_string(second));
}

void SimulatedClient::notifySystemState(dvcprx::dalt_mirel::SystemState state) {
    mRecorder.emit("< client notifySystemState " + systemStateText(state));
}

} // namespace tarn::sim
