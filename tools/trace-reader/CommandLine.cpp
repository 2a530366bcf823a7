#include "CommandLine.h"

#include <cstdlib>

namespace tarn::tracelog {

namespace {

std::optional<double> seconds(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(value >= 0)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string usage() {
    return "usage: errorhandler-trace [--format REGEX] [--since TIME] [--until TIME] [--stuck SECONDS]\n"
           "                          [--mermaid FILE] [--trace-json FILE] [--follow] [--promises]\n"
           "                          [--timeline] [--version] [--help] [LOG...]\n"
           "\n"
           "Reads trace logs of the Dalt_Mirel2 error handler (records tagged DALT_MIREL2, levels 1 to 3\n"
           "and fatal records, among any other component's lines) and tells what the module did: a\n"
           "timeline of its steps, a summary with what went wrong found first, and pictures.\n"
           "\n"
           "  LOG              a log file, read in the order given; - or none: standard input\n"
           "  --format REGEX   the lines' layout as a regular expression with the named groups time,\n"
           "                   level and text, and optionally tag, e.g.\n"
           "                   '(?<time>\\S+ \\S+) (?<level>\\w+) (?<tag>\\w+): (?<text>.*)';\n"
           "                   a level is a number (L2 too) or fatal; lines of up to 2048 characters;\n"
           "                   default: the stand-in trace library's layout\n"
           "                   TIME | THREAD | LEVEL | TAG | FILE:LINE | FUNCTION | TEXT\n"
           "  --since TIME     read only records from TIME on: 2026-12-24 17:53:19[.123], or 17:53:19\n"
           "                   on the day of the first record\n"
           "  --until TIME     read only records up to TIME\n"
           "  --stuck SECONDS  how long a prepareForOff may wait for its answer, and how long the log\n"
           "                   may be silent while requests are held back, before it is a finding\n"
           "                   (default 30)\n"
           "  --mermaid FILE   write a Markdown file with a Gantt chart of the states over time and a\n"
           "                   state diagram coloured by the time spent in each state\n"
           "  --trace-json FILE\n"
           "                   write the log's story in the Trace Event Format that Perfetto's UI\n"
           "                   and Chrome's trace viewer open: states and error episodes as slices,\n"
           "                   calls, lifecycle steps and findings as instant events\n"
           "  --follow         read the last log as it grows (a file being written, or a pipe): each\n"
           "                   step and each finding as soon as it is known, the summary when the\n"
           "                   input ends or on an interrupt (Ctrl-C)\n"
           "  --promises       judge the module's promises over what the log shows\n"
           "  --timeline       one line per step, also for a long log (a short one gets it anyway)\n"
           "  --version        print the version\n"
           "\n"
           "Exit status: 0 nothing found, 1 findings or a broken promise, 2 an error of the command\n"
           "line or a file that cannot be read or written.\n";
}

std::optional<Options> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const auto value = [&]() -> std::optional<std::string> {
            if (index + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return std::nullopt;
            }
            return arguments[++index];
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--promises") {
            options.promises = true;
        } else if (argument == "--timeline") {
            options.timeline = true;
        } else if (argument == "--follow") {
            options.follow = true;
        } else if (argument == "--format" || argument == "--mermaid" || argument == "--trace-json") {
            const auto text = value();
            if (!text) {
                return std::nullopt;
            }
            (argument == "--format"    ? options.format
             : argument == "--mermaid" ? options.mermaid
                                       : options.traceJson) = *text;
        } else if (argument == "--since" || argument == "--until") {
            const auto text = value();
            if (!text) {
                return std::nullopt;
            }
            const auto time = parseTimeStamp(*text);
            if (!time) {
                error = argument + " " + *text + " is not a time: 2026-12-24 17:53:19, 17:53:19.5 or seconds";
                return std::nullopt;
            }
            (argument == "--since" ? options.since : options.until) = time;
        } else if (argument == "--stuck") {
            const auto text = value();
            if (!text) {
                return std::nullopt;
            }
            const auto limit = seconds(*text);
            if (!limit) {
                error = "--stuck " + *text + " is not a number of seconds";
                return std::nullopt;
            }
            options.stuckSeconds = *limit;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            options.logs.push_back(argument);
        }
    }
    return options;
}

} // namespace tarn::tracelog
