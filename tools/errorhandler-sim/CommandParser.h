// Reading scenario lines: which lines are commands, which are expected output, which are
// ignored, and what each command means.
//
// A scenario holds one command a line, written as its row of the command table says. Blank lines
// and lines starting with '#' are ignored, and a word starting with '#' starts a comment after a
// command; a leading "> " is allowed, so that a transcript reads as a scenario; lines starting
// with '<', '=', '~' or '!' are the expected output of the command before them. A trailing '\r'
// is dropped, so that files written on Windows read the same.
#pragma once

#include "Command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::sim {

struct ScenarioLine {
    enum class Kind { Ignored, Expectation, Command, Invalid };
    Kind kind = Kind::Ignored;
    std::string expectation;            // Expectation: the line without surrounding blanks
    std::optional<std::string> comment; // Ignored: a comment line's text after '#', trimmed
    Command command;                    // Command
    std::string error;                  // Invalid: why the line is not a command
};

ScenarioLine parseScenarioLine(std::string_view line);

// The scenario without the UTF-8 byte-order mark that editors on Windows start a file with.
std::string_view withoutByteOrderMark(std::string_view scenario);

// "none", or trace levels 1, 2 and 3 in any selection separated by commas ("1,2").
bool isTraceLevelList(std::string_view levels);
// Why shown, a list that isTraceLevelList refused, is none.
std::string notATraceLevelList(const std::string& shown);

} // namespace tarn::sim
