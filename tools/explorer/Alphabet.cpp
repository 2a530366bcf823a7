/*
 * Joins fixed scenario lines, fault lines and generated state lines into one list, built on first
 * use, and lets callers refer to a line by its index. Selection and printing both work on that
 * index, so the order of the three groups is shared knowledge: plays recomputes the group borders
 * that makeAlphabet lays down. Exploration.cpp stores indices in eight bits, so the list must not
 * outgrow them.
 */
#include "Alphabet.h"

#include <SystemStateNames.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <algorithm>
#include <array>

namespace tarn::explorer {

namespace {

namespace dalt_mirel = dvcprx::dalt_mirel;

const std::vector<std::string> fixedLetters{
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
    "client answers at once",
    "controller echoes state",
};

// Each makes the platform's next such call answer with nothing.
const std::vector<std::string> faultLetters{
    "fail welt", "fail primary", "fail secondary", "fail connector", "fail controller",
};

const std::array<const char*, 2> stateCallers{"request ", "controller state "};

// A value past the named states, which the module relays as any other.
constexpr std::int32_t unnamed = dalt_mirel::SystemStateService + 1;
// Counts both end states, as the loop in makeAlphabet does; the two must agree or plays maps an
// index to the wrong state.
constexpr std::int32_t states = unnamed + 1 - dalt_mirel::SystemStateDialogTurnEngineOn;

bool toldApart(std::int32_t state) {
    // States missing here keep their place in the alphabet and are merely skipped, so an index
    // means the same line under either setting.
    static constexpr std::array<std::int32_t, 6> told{
        dalt_mirel::SystemStateStandby,  dalt_mirel::SystemStateSleep,   dalt_mirel::SystemStateReboot,
        dalt_mirel::SystemStateShutdown, dalt_mirel::SystemStateService, unnamed};
    return std::find(told.begin(), told.end(), state) != told.end();
}

std::vector<std::string> makeAlphabet() {
    std::vector<std::string> letters = fixedLetters;
    letters.insert(letters.end(), faultLetters.begin(), faultLetters.end());
    for (const char* caller : stateCallers) {
        for (std::int32_t state = dalt_mirel::SystemStateDialogTurnEngineOn; state <= unnamed; ++state) {
            letters.push_back(caller + calls::systemStateText(state));
        }
    }
    return letters;
}

} // namespace

const std::vector<std::string>& alphabet() {
    static const std::vector<std::string> letters = makeAlphabet();
    return letters;
}

bool plays(Letters letters, bool platformFaults, std::size_t letter) {
    if (letter < fixedLetters.size()) {
        return true;
    }
    const std::size_t firstState = fixedLetters.size() + faultLetters.size();
    if (letter < firstState) {
        return platformFaults;
    }
    if (letters == Letters::EveryState) {
        return true;
    }
    // The remainder folds both callers' blocks onto one range of states. With 27 fixed and 5 fault
    // letters firstState is 32, so letters 32 and 32 + states both give 0, the first state.
    const auto state = static_cast<std::int32_t>((letter - firstState) % states);
    return toldApart(dalt_mirel::SystemStateDialogTurnEngineOn + state);
}

std::string scenarioOf(const std::vector<std::uint8_t>& letters) {
    std::string scenario;
    for (const std::uint8_t letter : letters) {
        // The index is unchecked and must lie within alphabet(). Letters 0 and 2 give the lines
        // init and connect, each ended by a newline; an empty sequence gives an empty string.
        scenario += alphabet()[letter] + '\n';
    }
    return scenario;
}

} // namespace tarn::explorer
