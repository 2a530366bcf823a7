#include "Alphabet.h"

namespace tarn::explorer {

const std::vector<std::string>& prelude() {
    static const std::vector<std::string> steps{"init", "register", "connect", "client"};
    return steps;
}

const std::vector<std::string>& alphabet() {
    static const std::vector<std::string> letters{
        "errors primary",
        "errors primary 2:1:/engine/fuser",
        "errors primary 3:12:/engine/tray",
        "errors primary 2:1:/engine/fuser 3:12:/engine/tray",
        "errors secondary",
        "errors secondary 2:2:/engine/tray",
        "raise 42",
        "raise 43",
        "clear 42",
        "clear 43",
        "prepared",
        "softswitch",
        "request SystemStateStandby",
        "request SystemStateReboot",
        "request SystemStateShutdown",
        "controller state SystemStateStandby",
        "controller state SystemStateReboot",
        "controller device 1 2",
        "stop",
    };
    return letters;
}

bool endsSequence(std::size_t letter) {
    return letter + 1 == alphabet().size();
}

} // namespace tarn::explorer
