// errorhandler-trace's command line.
#pragma once

#include "Findings.h"
#include "TimeStamp.h"

#include <optional>
#include <string>
#include <vector>

namespace tarn::tracelog {

struct Options {
    std::optional<std::string> format;
    std::optional<TimeStamp> since;
    std::optional<TimeStamp> until;
    double stuckSeconds = 30;
    FlappingRate flapping;
    std::optional<std::string> mermaid;
    std::optional<std::string> traceJson;
    bool follow = false;
    bool promises = false;
    bool timeline = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> logs; // "-" is standard input; none: standard input
};

// Empty, with the reason in error, when the command line is wrong.
std::optional<Options> parseCommandLine(const std::vector<std::string>& arguments, std::string& error);

std::string usage();

} // namespace tarn::tracelog
