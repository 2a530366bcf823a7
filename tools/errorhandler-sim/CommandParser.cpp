/*
 * Sorts one scenario line into ignored, expected output, command or invalid, and turns a command
 * into a Command that points at its table row. parseScenarioLine strips blanks and a transcript
 * prompt and settles the other kinds first; what is left is split into words for parseCommand.
 * That picks the row by its leading words, checks the number of arguments and has ArgumentReader
 * convert them, placeholder by placeholder. The words are views into the caller's line during all
 * this, while the result is filled from copies. A refused line carries its reason as text.
 */
#include "CommandParser.h"

#include "CommandTable.h"

#include <InsideCalls.h>
#include <ShownText.h>
#include <SystemStateNames.h>
#include <Words.h>

#include <algorithm>
#include <vector>

namespace tarn::sim {

namespace {

using Tokens = std::vector<std::string_view>;

// Shared by the messages for numbers, states and errors, so that all three name the same range.
constexpr const char* kInt32Range = "a decimal number from -2147483648 to 2147483647";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the same characters, so it must not outlive them; a text of blanks
// alone comes back empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Runs of blanks separate the words, so no token is ever empty; the callers use front() on tokens
// without a check and depend on that. The tokens are views into text.
Tokens split(std::string_view text) {
    Tokens tokens;
    std::size_t position = 0;
    while (position < text.size()) {
        if (isBlank(text[position])) {
            ++position;
            continue;
        }
        std::size_t end = position;
        while (end < text.size() && !isBlank(text[end])) {
            ++end;
        }
        tokens.push_back(text.substr(position, end - position));
        position = end;
    }
    return tokens;
}

// A word of the input as a message shows it: quoted, cut short after 40 characters.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShown = 40;
    return "'" + calls::shown(word, kShown) + "'";
}

// One blank goes between words whatever stood in the line, so a command typed with tabs or double
// blanks gets the same text as one typed plainly.
std::string join(Tokens::const_iterator begin, Tokens::const_iterator end) {
    std::string text;
    for (auto token = begin; token != end; ++token) {
        if (!text.empty()) {
            text += ' ';
        }
        text += *token;
    }
    return text;
}

// Starts from a fresh line, so the values of a half-read command do not reach the caller with the
// error.
ScenarioLine invalid(std::string error) {
    ScenarioLine line;
    line.kind = ScenarioLine::Kind::Invalid;
    line.error = std::move(error);
    return line;
}

// A row's syntax split into the command's words and its argument placeholders.
struct Syntax {
    Tokens words;
    Tokens placeholders;

    explicit Syntax(const CommandRow& row) {
        const Tokens tokens = split(row.syntax);
        for (const auto token : tokens) {
            // A capital or '[' marks a placeholder, so a command's own words must start with
            // neither. What follows the first placeholder counts as a placeholder too.
            const bool placeholder = token.front() == '[' || (token.front() >= 'A' && token.front() <= 'Z');
            (placeholder || !placeholders.empty() ? placeholders : words).push_back(token);
            // split has cut "[ERROR ...]" at its blank. Without the break, "...]" would become the
            // last placeholder and variadic() would answer false.
            if (token.front() == '[') {
                break; // "[ERROR ...]": any number of them, the last argument
            }
        }
    }

    // Compares the leading words exactly, case included, and leaves further tokens for takes() to
    // judge. A match means there are at least as many tokens as words, which the subtraction in
    // parseCommand needs.
    bool matches(const Tokens& tokens) const {
        if (tokens.size() < words.size()) {
            return false;
        }
        for (std::size_t index = 0; index < words.size(); ++index) {
            if (tokens[index] != words[index]) {
                return false;
            }
        }
        return true;
    }

    bool variadic() const { return !placeholders.empty() && placeholders.back().front() == '['; }

    // The variadic placeholder may stand for nothing: "errors SET [ERROR ...]" has two
    // placeholders, so one argument passes (1 + 1 >= 2) and none does not (0 + 1 < 2).
    bool takes(std::size_t arguments) const {
        return variadic() ? arguments + 1 >= placeholders.size() : arguments == placeholders.size();
    }
};

// The row whose words begin the line, the one with the most words if several do.
const CommandRow* findRow(const Tokens& tokens) {
    const CommandRow* found = nullptr;
    std::size_t foundWords = 0;
    // By reference, because found keeps the row's address: it must point into the static table,
    // not at a copy that ends with the loop.
    for (const CommandRow& row : commandTable()) {
        const Syntax syntax(row);
        // "client none" matches both "client" and "client none"; the longer one wins wherever it
        // stands in the table. Among equals the earlier row stays.
        if (syntax.matches(tokens) && syntax.words.size() > foundWords) {
            found = &row;
            foundWords = syntax.words.size();
        }
    }
    return found;
}

// Every row of the commands that start with this word, "client | client none".
std::string family(std::string_view word, std::size_t& rows) {
    std::string list;
    rows = 0;
    for (const CommandRow& row : commandTable()) {
        if (Syntax(row).words.front() == word) {
            list += (list.empty() ? "" : " | ") + std::string(row.syntax);
            ++rows;
        }
    }
    return list;
}

// Fills the command's values from the words after the command's own.
class ArgumentReader {
public:
    explicit ArgumentReader(Command& command) : mCommand(command) {}

    // Empty, or why the word is not such an argument.
    std::string read(std::string_view placeholder, std::string_view word) {
        if (placeholder == "STATE") {
            return state(word);
        }
        if (placeholder == "SET") {
            return set(word);
        }
        if (placeholder == "LEVELS") {
            return levels(word);
        }
        if (placeholder.front() == '[') {
            return error(word);
        }
        // Reached by CODE, A, B and VALUE. A new kind of placeholder needs its own branch above,
        // or its words are read as numbers.
        return number(word);
    }

private:
    // Numbers and states fill first, then second: "controller device 3 4" stores 3 and 4. A SET
    // does not count, so the 7 of "service primary 7" lands in first, where the row's function
    // reads it.
    void store(std::int32_t value) { (mNumbers++ == 0 ? mCommand.first : mCommand.second) = value; }

    std::string number(std::string_view word) {
        const auto value = calls::parseInt32(word);
        if (!value) {
            return quoted(word) + " is not " + kInt32Range;
        }
        store(*value);
        return {};
    }

    std::string state(std::string_view word) {
        const auto value = calls::parseSystemState(word);
        if (!value) {
            return quoted(word) + " is neither a system state (" + calls::systemStateNameList() + ") nor " +
                   kInt32Range;
        }
        store(*value);
        return {};
    }

    std::string set(std::string_view word) {
        if (word == iface::welt::setName(iface::welt::SetId::Primary)) {
            mCommand.set = iface::welt::SetId::Primary;
        } else if (word == iface::welt::setName(iface::welt::SetId::Secondary)) {
            mCommand.set = iface::welt::SetId::Secondary;
        } else {
            return quoted(word) + " is not an error set (primary or secondary)";
        }
        return {};
    }

    std::string levels(std::string_view word) {
        // Checked while parsing, so that a bad list is an error of this line and the command is
        // not carried out with it.
        if (!isTraceLevelList(word)) {
            return notATraceLevelList(quoted(word));
        }
        mCommand.levels = std::string(word);
        return {};
    }

    std::string error(std::string_view word) {
        const auto read = calls::parseError(word);
        if (!read) {
            return quoted(word) + " is not an error (TYPE, TYPE:CODE or TYPE:CODE:MRI with TYPE " +
                   kInt32Range + ")";
        }
        iface::welt::Error error;
        error.setType(static_cast<iface::welt::ErrorType>(read->type));
        error.setCode(read->code);
        error.setMri(read->mri);
        // read() runs once for each ERROR word, so the errors collect in the order written,
        // repeats included.
        mCommand.errors.push_back(error);
        return {};
    }

    Command& mCommand;
    int mNumbers = 0;
};

// Needs at least one token. The number of arguments is checked before any is converted, so a wrong
// count is reported ahead of a wrong value.
ScenarioLine parseCommand(const Tokens& tokens) {
    const CommandRow* const row = findRow(tokens);
    std::size_t relatives = 0;
    const std::string relatedRows = family(tokens.front(), relatives);
    // A word that none of the command's forms knows, as in "controller jump" or "client someone".
    const auto noForm = [&] {
        const std::string given = tokens.size() > 1 ? ", not " + quoted(tokens[1]) : "";
        return invalid(std::string(tokens.front()) + " needs one of: " + relatedRows + given);
    };
    // "controller jump" matches no row but shares its first word with several, so they are listed;
    // "jump" shares it with none and is unknown.
    if (row == nullptr) {
        return relatives == 0
                   ? invalid("unknown command " + quoted(tokens.front()) + " (help lists the commands)")
                   : noForm();
    }
    const Syntax syntax(*row);
    const std::size_t arguments = tokens.size() - syntax.words.size();
    // After a one-word command that has other forms, the next word may have been meant as one of
    // theirs, unless the command takes arguments and that word is one ("report primary secondary").
    const bool formMeant =
        relatives > 1 && syntax.words.size() == 1 && (arguments == 0 || syntax.placeholders.empty());
    // "client someone" finds the row "client", which takes no arguments but has other forms, so
    // those are listed. "raise" alone has a single form and gets its usage instead.
    if (!syntax.takes(arguments)) {
        return formMeant ? noForm()
                         : invalid("wrong number of arguments; usage: " + std::string(row->syntax));
    }
    ScenarioLine line;
    line.kind = ScenarioLine::Kind::Command;
    Command& command = line.command;
    command.row = row;
    command.text = join(tokens.begin(), tokens.end());
    command.arguments = join(tokens.begin() + static_cast<std::ptrdiff_t>(syntax.words.size()), tokens.end());
    ArgumentReader reader(command);
    for (std::size_t index = 0; index < arguments; ++index) {
        // The last placeholder serves all further words: in "errors primary 5 6:1", indexes 0, 1
        // and 2 read as SET, [ERROR and [ERROR. With no placeholders takes() has let no argument
        // through, so size() - 1 is not evaluated.
        const auto placeholder = syntax.placeholders[std::min(index, syntax.placeholders.size() - 1)];
        if (std::string reason = reader.read(placeholder, tokens[syntax.words.size() + index]);
            !reason.empty()) {
            return invalid(std::move(reason));
        }
    }
    return line;
}

} // namespace

bool isTraceLevelList(std::string_view levels) {
    if (levels == "none") {
        return true;
    }
    // "1,2" checks "1", drops it with its comma, then checks "2" and ends. An empty list or a
    // trailing comma leaves an empty level and is refused, as is a blank; a repeated level passes.
    for (;;) {
        const std::size_t comma = levels.find(',');
        const std::string_view level = levels.substr(0, comma);
        if (level != "1" && level != "2" && level != "3") {
            return false;
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        levels.remove_prefix(comma + 1);
    }
}

std::string notATraceLevelList(const std::string& shown) {
    return shown + " is not a list of trace levels (1, 2 and 3 separated by commas, or none)";
}

ScenarioLine parseScenarioLine(std::string_view text) {
    text = trim(text);
    // The '>' must stand alone or before a blank: "> init" becomes "init", while ">init" keeps its
    // mark. One prompt is removed, and a bare ">" then counts as a blank line.
    if (!text.empty() && text.front() == '>' && (text.size() == 1 || isBlank(text[1]))) {
        text = trim(text.substr(1));
    }
    ScenarioLine line;
    if (text.empty()) {
        return line;
    }
    if (text.front() == '#') {
        // Set even for a lone '#', with empty text, so that a comment line can be told from a
        // blank one, which leaves comment unset.
        line.comment = std::string(trim(text.substr(1)));
        return line;
    }
    // Tested before the command words, so a line that reads as an inside call is expected output
    // whatever character it starts with.
    if (calls::readInsideCallLine(text)) {
        line.kind = ScenarioLine::Kind::Expectation;
        line.expectation = std::string(text);
        return line;
    }
    switch (text.front()) {
    case '<':
    case '=':
    case '~':
    case '!':
        line.kind = ScenarioLine::Kind::Expectation;
        line.expectation = std::string(text);
        return line;
    default:
        break;
    }
    Tokens tokens = split(text);
    for (auto token = tokens.begin(); token != tokens.end(); ++token) {
        // Only a '#' at the start of a word counts: "raise 5 #x" loses its last word, "raise 5#x"
        // does not. The first word cannot start with '#' here, so parseCommand gets at least one
        // token.
        if (token->front() == '#') {
            tokens.erase(token, tokens.end());
            break;
        }
    }
    return parseCommand(tokens);
}

std::string_view withoutByteOrderMark(std::string_view scenario) {
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    // substr shortens its count to what is there, so a scenario of fewer than three bytes compares
    // unequal and comes back whole.
    return scenario.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? scenario.substr(kByteOrderMark.size())
               : scenario;
}

} // namespace tarn::sim
