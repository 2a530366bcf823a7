/*
 * Turns the argument list into an Options value and holds the help text. The arguments are walked
 * once from left to right: an option that takes a value consumes the argument after it, and what
 * is not an option is collected as a log name in the order given. The first wrong argument ends
 * the walk, with the reason in error and no Options. No file is opened here, and --help and
 * --version only set flags, so a wrong argument after them still fails the whole command line.
 */
#include "CommandLine.h"

#include <cstdlib>

namespace tarn::tracelog {

namespace {

// strtod stops at the first character it cannot use, so comparing end with the end of the text
// refuses "30s". An empty text has to be refused beforehand: strtod would give 0 with end at the
// start, which is the end of an empty text too, and it would pass as 0 seconds.
std::optional<double> seconds(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The comparison is negated so that NaN, which strtod reads from "nan" and which is not >= 0,
    // is refused along with the negative numbers.
    if (end != text.c_str() + text.size() || !(value >= 0)) {
        return std::nullopt;
    }
    return value;
}

// "N/SECONDS", N at least 2.
std::optional<FlappingRate> flappingRate(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    // The count must end exactly at the slash. In "3/60" strtoul stops at index 1, where the slash
    // is; in "3x/60" it stops at 1 too, but the slash is at 2, so the rate is refused. "3/" fails
    // because seconds refuses the empty text after the slash.
    const unsigned long episodes = std::strtoul(text.c_str(), &end, 10);
    const auto limit = seconds(text.substr(slash + 1));
    if (end != text.c_str() + slash || episodes < 2 || !limit) {
        return std::nullopt;
    }
    return FlappingRate{episodes, *limit};
}

} // namespace

std::string usage() {
    // The defaults are spelled out in the text and not taken from Options: the 30 of --stuck
    // repeats the initial value of Options::stuckSeconds, so the two have to change together.
    return "usage: errorhandler-trace [--format REGEX] [--since TIME] [--until TIME] [--stuck SECONDS]\n"
           "                          [--flapping N/SECONDS] [--mermaid FILE] [--trace-json FILE]\n"
           "                          [--follow] [--promises] [--timeline] [--version] [--help] [LOG...]\n"
           "\n"
           "Reads trace logs of the Dalt_Mirel2 error handler (records tagged DALT_MIREL2, levels 1 to 3\n"
           "and fatal records, among any other component's lines) and tells what the module did: a\n"
           "verdict first, in one line, then a timeline of its steps, a summary with what went wrong found\n"
           "first, and pictures.\n"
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
           "  --flapping N/SECONDS  N error episodes starting within SECONDS are a burst: the error flaps\n"
           "                   (default 3/60)\n"
           "  --mermaid FILE   write a Markdown file with a Gantt chart of the states over time, a lane\n"
           "                   per state, and a state diagram with each state's share of the time\n"
           "  --trace-json FILE\n"
           "                   write the log's story in the Trace Event Format that Perfetto's UI\n"
           "                   and Chrome's trace viewer open: states and error episodes as slices,\n"
           "                   calls, lifecycle steps and findings as instant events\n"
           "  --follow         read the last log as it grows (a file being written, or a pipe): each\n"
           "                   step and each finding as soon as it is known, the summary when the\n"
           "                   input ends or on an interrupt (Ctrl-C); the verdict after the steps\n"
           "  --promises       judge the module's promises over what the log shows\n"
           "  --timeline       one line per step, also for a long log (a short one gets it anyway)\n"
           "  --version        print the version\n"
           "\n"
           "Exit status, as the verdict says:\n"
           "  0  nothing found\n"
           "  1  findings or a broken promise\n"
           "  2  an error of the command line, or a file that cannot be opened, read or written\n"
           "  3  no record of the module in the logs (or none between --since and --until)\n"
           "  4  a log that is no trace log: empty, binary or compressed, or without a line in the layout\n";
}

// A repeated option keeps its last value, while log names add up. Options are not compared with
// each other here.
std::optional<Options> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Moves the loop's own index on, so that the value is not read again as an argument. The
        // next argument is taken whatever it looks like: after "--mermaid --follow" the file name
        // is "--follow" and follow stays false.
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
            // These three keep their value as plain text, and the conditional expression below
            // picks the member that is assigned. The regular expression is not compiled here, so a
            // malformed one raises no error at this point.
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
        } else if (argument == "--flapping") {
            const auto text = value();
            if (!text) {
                return std::nullopt;
            }
            const auto rate = flappingRate(*text);
            if (!rate) {
                error = "--flapping " + *text + " is not a rate: N/SECONDS, N at least 2, e.g. 3/60";
                return std::nullopt;
            }
            options.flapping = *rate;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short for this branch and goes to the logs. "--" does land here,
            // as nothing marks the end of the options; a log whose name starts with a dash has to
            // be given with a path, such as ./-x.log.
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            options.logs.push_back(argument);
        }
    }
    return options;
}

} // namespace tarn::tracelog
