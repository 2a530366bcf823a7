#include "MermaidWriter.h"

#include "CommandTable.h"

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

const char* participantName(Participant participant) {
    switch (participant) {
    case Participant::Host:
        return "Host";
    case Participant::Client:
        return "Client";
    case Participant::Controller:
        return "Controller";
    case Participant::ErrorService:
        break;
    }
    return "ErrorService";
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

void writeCommand(std::ostream& out, const RecordedBlock& block) {
    const Drawing& drawing = block.row->drawing;
    const char* from = participantName(drawing.from);
    switch (drawing.shape) {
    case Drawing::Shape::None:
        return;
    case Drawing::Shape::Note:
        out << "    Note over " << from << ": " << escaped(block.command) << '\n';
        return;
    case Drawing::Shape::Message:
        break;
    }
    const std::string arguments = block.arguments.empty() ? std::string() : ' ' + block.arguments;
    out << "    " << from << "->>Module: " << escaped(std::string(drawing.call) + arguments) << '\n';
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
        if (block.row != nullptr) {
            writeCommand(out, block);
        }
        for (const auto& line : block.actual) {
            writeLine(out, line);
        }
    }
    out << "```\n";
    return out.str();
}

} // namespace tarn::sim
