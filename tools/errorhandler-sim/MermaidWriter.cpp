#include "MermaidWriter.h"

#include <sstream>
#include <string_view>

namespace tarn::sim {

namespace {

// Mermaid reads ';' and '#' as syntax and message text as HTML; entity codes keep them text.
std::string escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case ';':
            result += "#59;";
            break;
        case '#':
            result += "#35;";
            break;
        case '<':
            result += "#lt;";
            break;
        case '>':
            result += "#gt;";
            break;
        case '&':
            result += "#amp;";
            break;
        default:
            result += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return result;
}

std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, blank), text.substr(blank + 1)};
}

struct Message {
    std::string_view from;
    std::string text;
};

// Who makes the call that a command stands for, and the call as the diagram names it.
Message commandMessage(std::string_view command) {
    const auto [word, rest] = firstWord(command);
    const std::string arguments = rest.empty() ? std::string() : ' ' + std::string(rest);
    static const std::pair<std::string_view, std::string_view> kLifecycle[] = {
        {"init", "initModule"}, {"register", "registerModule"},     {"connect", "connectModule"},
        {"stop", "stopModule"}, {"disconnect", "disconnectModule"}, {"unload", "unload"},
    };
    for (const auto& [name, call] : kLifecycle) {
        if (word == name) {
            return {"Host", std::string(call)};
        }
    }
    static const std::pair<std::string_view, std::string_view> kClient[] = {
        {"softswitch", "softswitchPressed"}, {"prepared", "preparedForOff"},
        {"request", "requestSystemState"},   {"raise", "raiseControllerError"},
        {"clear", "clearControllerError"},
    };
    for (const auto& [name, call] : kClient) {
        if (word == name) {
            return {"Client", std::string(call) + arguments};
        }
    }
    if (word == "client") {
        return {"Client", rest.empty() ? "setClient" : "setClient(none)"};
    }
    if (word == "controller") {
        const auto [what, values] = firstWord(rest);
        const char* call = what == "raise"    ? "raiseControllerError "
                           : what == "device" ? "notifyDeviceState "
                                              : "notifySystemState ";
        return {"Controller", call + std::string(values)};
    }
    const auto [set, value] = firstWord(rest);
    return {"ErrorService", std::string(set) + " serviceNotification " + std::string(value)};
}

// "< TARGET CALL": the participant that receives the call.
std::string_view receiver(std::string_view target) {
    if (target == "host") {
        return "Host";
    }
    if (target == "client") {
        return "Client";
    }
    if (target == "controller" || target == "connector") {
        return "Controller";
    }
    return "ErrorService";
}

// Trace levels are the host's business; a change of an error set reaches the module only as
// the set's reports to its subscribers, which are the messages.
void writeCommand(std::ostream& out, std::string_view command) {
    const std::string_view word = firstWord(command).first;
    if (word == "trace") {
        out << "    Note over Host: " << escaped(command) << '\n';
        return;
    }
    if (word == "errors" || word == "report") {
        out << "    Note over ErrorService: " << escaped(command) << '\n';
        return;
    }
    const Message message = commandMessage(command);
    out << "    " << message.from << "->>Module: " << escaped(message.text) << '\n';
}

void writeLine(std::ostream& out, std::string_view line) {
    const auto [marker, rest] = firstWord(line);
    if (marker == "<") {
        const auto [target, call] = firstWord(rest);
        const std::string text = target == "connector" || target == "primary" || target == "secondary"
                                     ? std::string(target) + ' ' + std::string(call)
                                     : std::string(call);
        out << "    Module->>" << receiver(target) << ": " << escaped(text) << '\n';
    } else if (marker == "=") {
        out << "    ErrorService->>Module: " << escaped(rest) << '\n';
    } else if (marker == "~" || marker == "!") {
        out << "    Note right of Module: " << escaped(rest) << '\n';
    }
}

} // namespace

std::string mermaidDocument(const std::string& title, const std::vector<RecordedBlock>& blocks) {
    std::ostringstream out;
    out << "# " << title << "\n\n"
        << "Each command of the scenario is a call into the module; each call of the module on "
           "the components around it is an arrow out of it; trace lines and fatal records are "
           "notes.\n\n"
        << "```mermaid\n"
        << "sequenceDiagram\n"
        << "    participant Host\n"
        << "    participant Client\n"
        << "    participant Controller\n"
        << "    participant ErrorService\n"
        << "    participant Module\n";
    for (const auto& block : blocks) {
        if (!block.command.empty()) {
            writeCommand(out, block.command);
        }
        for (const auto& line : block.actual) {
            writeLine(out, line);
        }
    }
    out << "```\n";
    return out.str();
}

} // namespace tarn::sim
