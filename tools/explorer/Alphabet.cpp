#include "Alphabet.h"

#include <SystemStateNames.h>
#include <dalt_mirel_enums.h>

namespace tarn::explorer {

namespace {

// The system states that the chart and the promises tell apart (Sleep, Reboot, Shutdown and
// Service), a named state that they treat as any other (Standby) and a value past the named ones,
// which is a second such state; or every named state and that value.
std::vector<std::string> systemStates(Letters letters) {
    namespace dalt_mirel = dvcprx::dalt_mirel;
    const std::int32_t unnamed = dalt_mirel::SystemStateService + 1;
    std::vector<std::int32_t> values;
    if (letters == Letters::EveryState) {
        for (std::int32_t value = dalt_mirel::SystemStateDialogTurnEngineOn;
             value <= dalt_mirel::SystemStateService; ++value) {
            values.push_back(value);
        }
    } else {
        values = {dalt_mirel::SystemStateStandby, dalt_mirel::SystemStateReboot,
                  dalt_mirel::SystemStateShutdown, dalt_mirel::SystemStateSleep,
                  dalt_mirel::SystemStateService};
    }
    values.push_back(unnamed);
    std::vector<std::string> states;
    states.reserve(values.size());
    for (const std::int32_t value : values) {
        states.push_back(calls::systemStateText(value));
    }
    return states;
}

std::vector<std::string> makeAlphabet(Letters which) {
    std::vector<std::string> letters{
        "init",
        "register",
        "connect",
        "stop",
        "disconnect",
        "client",
        "client none",
        "errors primary",
        "errors primary 2:1:/engine/fuser",
        "errors primary 3:12:/engine/tray",
        "errors primary 2:1:/engine/fuser 3:12:/engine/tray",
        "errors primary 2:1:/engine/fuser 2:4711:/engine/paper",
        "errors secondary",
        "errors secondary 2:2:/engine/tray",
        "errors secondary 3:13:/engine/tray",
        "report primary",
        "report secondary",
        "raise 42",
        "raise 43",
        "clear 42",
        "clear 43",
        "controller raise 44",
        "prepared",
        "softswitch",
        "controller device 1 2",
    };
    for (const char* caller : {"request ", "controller state "}) {
        for (const std::string& state : systemStates(which)) {
            letters.push_back(caller + state);
        }
    }
    return letters;
}

Letters chosen = Letters::StatesTheModuleTellsApart;
bool fixed = false;

} // namespace

void chooseLetters(Letters letters) {
    if (!fixed) {
        chosen = letters;
    }
}

const std::vector<std::string>& alphabet() {
    fixed = true;
    static const std::vector<std::string> letters = makeAlphabet(chosen);
    return letters;
}

std::string scenarioOf(const std::vector<std::uint8_t>& letters) {
    std::string scenario;
    for (const std::uint8_t letter : letters) {
        scenario += alphabet()[letter] + '\n';
    }
    return scenario;
}

} // namespace tarn::explorer
