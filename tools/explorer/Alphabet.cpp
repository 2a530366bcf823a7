/*
 * Holds the fixed list of commands and spells a sequence of indexes into it as scenario text;
 * Exploration.cpp plays the same strings by the same indexes.
 */
#include "Alphabet.h"

namespace tarn::explorer {

const std::vector<std::string>& alphabet() {
    // A letter is its position here, kept in a std::uint8_t, so the list can hold at most 256. The
    // explorer orders what it finds by parent and letter, so reordering the list can change which
    // sequence is reported.
    static const std::vector<std::string> letters{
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
        "request SystemStateStandby",
        "request SystemStateReboot",
        "request SystemStateShutdown",
        "request SystemStateSleep",
        "request SystemStateService",
        "controller state SystemStateStandby",
        "controller state SystemStateReboot",
        "controller state SystemStateSleep",
        "controller state SystemStateService",
        "controller device 1 2",
    };
    return letters;
}

std::string scenarioOf(const std::vector<std::uint8_t>& letters) {
    std::string scenario;
    for (const std::uint8_t letter : letters) {
        // {0, 2} becomes "init\nconnect\n". Each letter must be below alphabet().size().
        scenario += alphabet()[letter] + '\n';
    }
    return scenario;
}

} // namespace tarn::explorer
