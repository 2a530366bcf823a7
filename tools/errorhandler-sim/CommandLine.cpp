/*
 * Reads the simulator's arguments into Options and prints its usage text, both from one table of
 * options. A row holds the option's name, its value's name, its help and the function that stores
 * the value, so a new row is parsed and documented at once. Parsing goes left to right and stops
 * at the first error; rules that involve several options are checked after the last argument.
 */
#include "CommandLine.h"

#include <Words.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace tarn::sim {

namespace {

// An empty value name marks a switch: the parser then takes no further argument and passes apply
// an empty string.
struct OptionRow {
    std::string_view name;
    std::string_view value; // the value's name; empty for an option without one
    std::string_view help;  // '\n' starts a further line
    void (*apply)(Options& options, const std::string& value);
};

// The help text spells these numbers out, so changing a constant stops the build until the text is
// changed with it.
static_assert(kCommandsPerDiagram == 50 && kMermaidTextLimit == 50000, "--mermaid-split's help names them");

// clang-format off
const std::vector<OptionRow>& optionTable() {
    using O = Options&;
    using V = const std::string&;
    // Built on first use and kept for the program's life, which lets findOption return pointers
    // into it. The order of the rows is the order in the usage text.
    static const std::vector<OptionRow> table = {
        {"--module", "PATH", "the module library (default: beside the program, or else in ../bin)",
            [](O o, V v) { o.modulePath = v; }},
        {"--name", "NAME", "the module to ask GetVuskModule for (default \"DALT_ErrorHandler Module\")",
            [](O o, V v) { o.moduleName = v; }},
        {"--trace", "LEVELS", "trace levels enabled from the start: 1,2,3 in any selection, or none.\n"
                              "Without --trace they come from FEN_RASK_LEVELS, and the records also go to\n"
                              "the file that FEN_RASK_FILE names; --check then starts with none, since a\n"
                              "transcript sets its own levels. A run that starts with levels writes them\n"
                              "first, as the command trace LEVELS.",
            [](O o, V v) { o.traceLevels = v; }},
        {"--trace-location", "", "add component, file, line and function to trace and fatal lines",
            [](O o, V) { o.traceLocation = true; }},
        {"--check", "", "compare the output with the expected lines of the scenario",
            [](O o, V) { o.check = true; }},
        {"--update", "", "with --check: rewrite the scenario's expected lines to be the run's, keeping\n"
                         "its commands, comments and blank lines",
            [](O o, V) { o.update = true; }},
        {"--promises", "", "check the run against the module's promises; a broken one is status 1, unless\n"
                           "the scenario's header declares it (# breaks promise N), which the run must\n"
                           "then break; with --update, a run that does not keep them so rewrites nothing",
            [](O o, V) { o.promises = true; }},
        {"--mermaid", "FILE", "write the run as a Markdown file with Mermaid sequence diagrams;\n"
                              "- writes it to standard output in place of the run's lines",
            [](O o, V v) { o.mermaidPath = v; }},
        {"--mermaid-split", "N", "at most N commands a diagram (default 50): a longer run is split, each\n"
                                 "diagram ending before a section of the scenario in its second half where\n"
                                 "there is one; a diagram longer than Mermaid draws (50000 characters)\n"
                                 "gives exit status 2",
            [](O o, V v) { o.mermaidSplit = calls::parseInt32(v).value_or(0); }},
        {"--version", "", "print the simulator's version", [](O o, V) { o.action = Options::Action::Version; }},
        {"--help", "", "print this text", [](O o, V) { o.action = Options::Action::Help; }},
    };
    return table;
}
// clang-format on

const OptionRow* findOption(std::string_view name) {
    if (name == "-h") {
        name = "--help";
    }
    // Only the whole name matches: --name=X or a shortened --mermaid-s is an unknown option.
    for (const OptionRow& row : optionTable()) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

std::string withValue(const OptionRow& row) {
    return row.value.empty() ? std::string(row.name) : std::string(row.name) + ' ' + std::string(row.value);
}

} // namespace

// On failure the result is none and error holds the message; on success error is left untouched. A
// value option given twice keeps the last value, while a second scenario is refused.
std::optional<Options> parseCommandLine(int argc, const char* const* argv, std::string& error) {
    Options options;
    bool scenarioGiven = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // A lone - has size 1 and so goes on to be the scenario, standard input. The size test
        // also keeps front() from being called on an empty argument.
        if (argument.size() > 1 && argument.front() == '-') {
            const OptionRow* const row = findOption(argument);
            if (row == nullptr) {
                error = "unknown option " + std::string(argument);
                return std::nullopt;
            }
            // Checked before the index moves on, so that argv is not read past its last argument.
            if (!row->value.empty() && index + 1 >= argc) {
                error = std::string(argument) + " needs a value";
                return std::nullopt;
            }
            // The next argument is the value whatever it looks like: --name --check asks for a
            // module called --check.
            row->apply(options, row->value.empty() ? std::string() : std::string(argv[++index]));
            // Version and help end the parsing here, so later arguments and the rules below are
            // not looked at: --help --bogus prints the help, while --bogus --help is an error.
            if (options.action != Options::Action::Run) {
                return options;
            }
        } else if (scenarioGiven) {
            error = "only one scenario may be given";
            return std::nullopt;
        } else {
            options.scenario = std::string(argument);
            scenarioGiven = true;
        }
    }
    // Checked after the loop so that --update may stand before --check. Standard input is no file
    // that could be rewritten.
    if (options.update && (!options.check || options.scenario == "-")) {
        error = "--update needs --check and a scenario file";
        return std::nullopt;
    }
    // Lines traced at levels that the transcript does not set itself would fail its next check.
    if (options.update && options.traceLevels) {
        error = "--update takes no --trace: a transcript sets its own levels";
        return std::nullopt;
    }
    // Also catches a value that was no number: "ten" or 3000000000 fails to parse as 32 bits and
    // was stored as 0.
    if (options.mermaidSplit < 1) {
        error = "--mermaid-split needs a number of commands from 1 to 2147483647";
        return std::nullopt;
    }
    return options;
}

std::string usage() {
    // The column where the help starts. It fits the longest row, --mermaid-split N: 2 blanks, 17
    // characters and 2 blanks make 21. The SCENARIO line at the end is spaced by hand to the same
    // column.
    constexpr std::size_t kIndent = 21;
    const std::string program = "usage: errorhandler-sim";
    std::string text = program;
    std::size_t lineLength = text.size();
    for (const OptionRow& row : optionTable()) {
        const std::string item = " [" + withValue(row) + ']';
        // Wraps before an item that would pass 100 characters. The new line starts with as many
        // blanks as the program text is long, and the item's own leading blank follows.
        if (lineLength + item.size() > 100) {
            text += '\n' + std::string(program.size(), ' ');
            lineLength = program.size();
        }
        text += item;
        lineLength += item.size();
    }
    text += " [SCENARIO]\n";
    for (const OptionRow& row : optionTable()) {
        std::string line = "  " + withValue(row);
        // At least two blanks part the option from its help; a row longer than the column would
        // shift only its first help line.
        line.resize(std::max(line.size() + 2, kIndent), ' ');
        for (const char c : row.help) {
            // A line break in the help is followed by the indent, so further lines stand under the
            // first.
            line += c == '\n' ? '\n' + std::string(kIndent, ' ') : std::string(1, c);
        }
        text += line + '\n';
    }
    return text +
           "  SCENARIO           the scenario file; '-' or none reads standard input\n"
           "Exit status: 0 done, 1 --check found differences or a promise broke, 2 error of the simulator\n"
           "or the scenario or a diagram too long to draw, 3 assertion report.\n";
}

} // namespace tarn::sim
