#include "CommandParser.h"

#include "SystemStateNames.h"

#include <cstdio>
#include <vector>

namespace tarn::sim {

namespace {

using Tokens = std::vector<std::string_view>;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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

// A word of the input as a message may show it: quoted, unprintable bytes escaped, cut short
// when long, so that garbage input gives a readable message.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShown = 40;
    std::string text = "'";
    for (std::size_t index = 0; index < word.size() && index < kShown; ++index) {
        const auto byte = static_cast<unsigned char>(word[index]);
        if (byte >= 0x20 && byte < 0x7f) {
            text += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    if (word.size() > kShown) {
        text += "...";
    }
    return text + "'";
}

std::string join(const Tokens& tokens) {
    std::string text;
    for (const auto token : tokens) {
        if (!text.empty()) {
            text += ' ';
        }
        text += token;
    }
    return text;
}

ScenarioLine invalid(std::string error) {
    ScenarioLine line;
    line.kind = ScenarioLine::Kind::Invalid;
    line.error = std::move(error);
    return line;
}

// Builds the commands of one line, or says why it is none.
class LineParser {
public:
    explicit LineParser(const Tokens& tokens) : mTokens(tokens) { mCommand.text = join(tokens); }

    ScenarioLine parse() {
        const std::string_view word = mTokens.front();
        if (const auto kind = withoutArguments(word)) {
            return finish(*kind, 0, std::string(word));
        }
        if (word == "client") {
            return client();
        }
        if (word == "request") {
            return state(CommandKind::Request, 1, "request STATE");
        }
        if (word == "raise") {
            return code(CommandKind::Raise, 1, "raise CODE");
        }
        if (word == "clear") {
            return code(CommandKind::Clear, 1, "clear CODE");
        }
        if (word == "controller") {
            return controller();
        }
        if (word == "errors") {
            return errors();
        }
        if (word == "report") {
            return report();
        }
        if (word == "service") {
            return service();
        }
        if (word == "trace") {
            return trace();
        }
        return invalid("unknown command " + quoted(word) + " (help lists the commands)");
    }

private:
    static std::optional<CommandKind> withoutArguments(std::string_view word) {
        static const std::pair<std::string_view, CommandKind> kCommands[] = {
            {"init", CommandKind::Init},
            {"register", CommandKind::Register},
            {"connect", CommandKind::Connect},
            {"stop", CommandKind::Stop},
            {"disconnect", CommandKind::Disconnect},
            {"softswitch", CommandKind::Softswitch},
            {"prepared", CommandKind::Prepared},
            {"unload", CommandKind::Unload},
            {"help", CommandKind::Help},
        };
        for (const auto& [name, kind] : kCommands) {
            if (name == word) {
                return kind;
            }
        }
        return std::nullopt;
    }

    // The command is complete when exactly `arguments` words follow its first `words` words.
    ScenarioLine finish(CommandKind kind, std::size_t arguments, const std::string& usage,
                        std::size_t words = 1) {
        if (mTokens.size() != words + arguments) {
            return invalid("wrong number of arguments; usage: " + usage);
        }
        mCommand.kind = kind;
        ScenarioLine line;
        line.kind = ScenarioLine::Kind::Command;
        line.command = std::move(mCommand);
        return line;
    }

    ScenarioLine client() {
        if (mTokens.size() == 1) {
            return finish(CommandKind::Client, 0, "client");
        }
        if (mTokens[1] != "none") {
            return invalid("client takes no argument or 'none', not " + quoted(mTokens[1]));
        }
        return finish(CommandKind::ClientNone, 0, "client none", 2);
    }

    ScenarioLine state(CommandKind kind, std::size_t at, const std::string& usage) {
        if (mTokens.size() != at + 1) {
            return finish(kind, 1, usage, at);
        }
        if (const auto named = systemStateFromName(mTokens[at])) {
            mCommand.first = *named;
        } else if (const auto number = parseInt32(mTokens[at])) {
            mCommand.first = *number;
        } else {
            return invalid(quoted(mTokens[at]) +
                           " is neither the name of a system state nor a 32-bit decimal number");
        }
        return finish(kind, 1, usage, at);
    }

    ScenarioLine code(CommandKind kind, std::size_t at, const std::string& usage) {
        if (mTokens.size() != at + 1) {
            return finish(kind, 1, usage, at);
        }
        if (!number(at, mCommand.first)) {
            return notANumber(at);
        }
        return finish(kind, 1, usage, at);
    }

    ScenarioLine controller() {
        if (mTokens.size() < 2) {
            return invalid("controller needs raise CODE, device A B or state STATE");
        }
        if (mTokens[1] == "raise") {
            return code(CommandKind::ControllerRaise, 2, "controller raise CODE");
        }
        if (mTokens[1] == "state") {
            return state(CommandKind::ControllerState, 2, "controller state STATE");
        }
        if (mTokens[1] != "device") {
            return invalid("controller needs raise, device or state, not " + quoted(mTokens[1]));
        }
        if (mTokens.size() != 4) {
            return finish(CommandKind::ControllerDevice, 2, "controller device A B", 2);
        }
        if (!number(2, mCommand.first)) {
            return notANumber(2);
        }
        if (!number(3, mCommand.second)) {
            return notANumber(3);
        }
        return finish(CommandKind::ControllerDevice, 2, "controller device A B", 2);
    }

    ScenarioLine errors() {
        if (mTokens.size() < 2) {
            return invalid("wrong number of arguments; usage: errors SET [ERROR ...]");
        }
        if (!errorSet(1)) {
            return notASet(1);
        }
        for (std::size_t index = 2; index < mTokens.size(); ++index) {
            if (!error(mTokens[index])) {
                return invalid(quoted(mTokens[index]) +
                               " is not an error (TYPE, TYPE:CODE or TYPE:CODE:MRI with a decimal TYPE)");
            }
        }
        return finish(CommandKind::Errors, mTokens.size() - 1, "errors SET [ERROR ...]");
    }

    ScenarioLine report() {
        if (mTokens.size() == 2 && !errorSet(1)) {
            return notASet(1);
        }
        return finish(CommandKind::Report, 1, "report SET");
    }

    ScenarioLine service() {
        if (mTokens.size() == 3) {
            if (!errorSet(1)) {
                return notASet(1);
            }
            if (!number(2, mCommand.first)) {
                return notANumber(2);
            }
        }
        return finish(CommandKind::Service, 2, "service SET VALUE");
    }

    ScenarioLine trace() {
        if (mTokens.size() == 2) {
            if (!isTraceLevelList(mTokens[1])) {
                return invalid(quoted(mTokens[1]) +
                               " is not a list of trace levels (1, 2 and 3 separated by commas, or none)");
            }
            mCommand.levels = std::string(mTokens[1]);
        }
        return finish(CommandKind::Trace, 1, "trace LEVELS");
    }

    bool number(std::size_t at, std::int32_t& value) const {
        const auto parsed = parseInt32(mTokens[at]);
        if (parsed) {
            value = *parsed;
        }
        return parsed.has_value();
    }

    ScenarioLine notANumber(std::size_t at) const {
        return invalid(quoted(mTokens[at]) + " is not a 32-bit decimal number");
    }

    bool errorSet(std::size_t at) {
        if (mTokens[at] == "primary") {
            mCommand.set = ErrorSet::Primary;
            return true;
        }
        if (mTokens[at] == "secondary") {
            mCommand.set = ErrorSet::Secondary;
            return true;
        }
        return false;
    }

    ScenarioLine notASet(std::size_t at) const {
        return invalid(quoted(mTokens[at]) + " is not an error set (primary or secondary)");
    }

    // TYPE, TYPE:CODE or TYPE:CODE:MRI; the MRI is the rest of the word, colons included.
    bool error(std::string_view word) {
        const std::size_t typeEnd = word.find(':');
        const auto type = parseInt32(word.substr(0, typeEnd));
        if (!type) {
            return false;
        }
        iface::welt::Error error;
        error.setType(static_cast<iface::welt::ErrorType>(*type));
        if (typeEnd != std::string_view::npos) {
            const std::string_view rest = word.substr(typeEnd + 1);
            const std::size_t codeEnd = rest.find(':');
            error.setCode(std::string(rest.substr(0, codeEnd)));
            if (codeEnd != std::string_view::npos) {
                error.setMri(std::string(rest.substr(codeEnd + 1)));
            }
        }
        mCommand.errors.push_back(error);
        return true;
    }

    const Tokens& mTokens;
    Command mCommand;
};

} // namespace

bool isTraceLevelList(std::string_view levels) {
    if (levels == "none") {
        return true;
    }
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

const char* errorSetName(ErrorSet set) {
    return set == ErrorSet::Primary ? "primary" : "secondary";
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

ScenarioLine parseScenarioLine(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '>' && (text.size() == 1 || isBlank(text[1]))) {
        text = trim(text.substr(1));
    }
    ScenarioLine line;
    if (text.empty() || text.front() == '#') {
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
        return LineParser(split(text)).parse();
    }
}

const char* commandSummary() {
    return "Commands, one a line ('#' starts a comment):\n"
           "  init | register | connect | stop | disconnect   lifecycle operations of the module\n"
           "  client | client none                            setClient with the simulated client or empty\n"
           "  softswitch | prepared                           softswitchPressed, preparedForOff\n"
           "  request STATE                                   requestSystemState (name or number)\n"
           "  raise CODE | clear CODE                         raise/clearControllerError on IErrorHandler\n"
           "  controller raise CODE                           raiseControllerError on "
           "IControllerStateClient\n"
           "  controller device A B                           notifyDeviceState(A, B)\n"
           "  controller state STATE                          notifySystemState(STATE)\n"
           "  errors SET [ERROR ...]                          SET (primary|secondary) now holds these "
           "errors;\n"
           "                                                  ERROR is TYPE, TYPE:CODE or TYPE:CODE:MRI\n"
           "  report SET                                      the set reports its list again\n"
           "  service SET VALUE                               serviceNotification(VALUE) to the set's "
           "subscribers\n"
           "  trace LEVELS                                    enable exactly these levels (1,2,3 or none)\n"
           "  unload                                          release the module and unload it (last "
           "command)\n"
           "  help                                            this list\n"
           "End the input (Ctrl-D) to stop.\n";
}

} // namespace tarn::sim
