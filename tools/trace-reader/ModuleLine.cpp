#include "ModuleLine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace tarn::tracelog {

namespace {

using Kind = ModuleLine::Kind;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The part of a type name after its last ':', without a leading "struct " or "class ".
std::string_view shortName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        name.remove_prefix(colon + 1);
    }
    for (const std::string_view keyword : {"struct ", "class "}) {
        if (startsWith(name, keyword)) {
            name.remove_prefix(keyword.size());
        }
    }
    return name;
}

// "1: {Container::NoErrorPresent} 2: {...} " to "NoErrorPresent, ..."; empty if it is not a list.
std::optional<std::string> stateList(std::string_view list) {
    std::string states;
    while (!list.empty() && list.front() == ' ') {
        list.remove_prefix(1);
    }
    while (!list.empty()) {
        const std::size_t open = list.find(": {");
        const std::size_t close = list.find('}');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
            return std::nullopt;
        }
        if (!states.empty()) {
            states += ", ";
        }
        states += shortName(list.substr(open + 3, close - open - 3));
        list.remove_prefix(close + 1);
        while (!list.empty() && list.front() == ' ') {
            list.remove_prefix(1);
        }
    }
    return states;
}

// "EVENT] MIDDLE[ LIST]" after the opening phrase: the event and the state list.
std::optional<ModuleLine> eventAndStates(Kind kind, std::string_view rest, std::string_view middle) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || rest.substr(close + 1, middle.size()) != middle || rest.empty() ||
        rest.back() != ']') {
        return std::nullopt;
    }
    const std::string_view list = rest.substr(close + 1 + middle.size());
    auto states = stateList(list.substr(0, list.size() - 1));
    if (!states) {
        return std::nullopt;
    }
    ModuleLine line;
    line.kind = kind;
    line.name = shortName(rest.substr(0, close));
    line.states = std::move(*states);
    return line;
}

// A line of the state machine, after "NAME: ".
std::optional<ModuleLine> machineLine(std::string_view text) {
    if (startsWith(text, "Processing event [")) {
        return eventAndStates(Kind::Processing, text.substr(18), " current state [");
    }
    if (startsWith(text, "Event processed [")) {
        return eventAndStates(Kind::Processed, text.substr(17), " new state [");
    }
    if (startsWith(text, "unconsumed event [")) {
        return eventAndStates(Kind::Unconsumed, text.substr(18), " in state [");
    }
    if (startsWith(text, "Current state [") && text.back() == ']') {
        auto states = stateList(text.substr(15, text.size() - 16));
        if (!states) {
            return std::nullopt;
        }
        ModuleLine line;
        line.kind = Kind::CurrentState;
        line.states = std::move(*states);
        return line;
    }
    return std::nullopt;
}

// "NAME [FIELD=VALUE]" of the chart's reactions and the handler's request.
std::optional<ModuleLine> fieldLine(std::string_view text) {
    const std::size_t open = text.find(" [");
    if (open == std::string_view::npos || text.back() != ']') {
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, open);
    const std::string_view field = text.substr(open + 2, text.size() - open - 3);
    ModuleLine line;
    if ((name == "EvErrorAdded" || name == "EvErrorRemoved") && startsWith(field, "nErrors=")) {
        const std::string_view number = field.substr(8);
        const bool negative = !number.empty() && number.front() == '-';
        std::int64_t value = 0;
        for (const char c : number.substr(negative ? 1 : 0)) {
            value = value * 10 + (c - '0');
            // The count is a signed 32-bit number.
            if (c < '0' || c > '9' || value > (negative ? 2147483648LL : 2147483647LL)) {
                return std::nullopt;
            }
        }
        if (number.size() == (negative ? 1U : 0U)) {
            return std::nullopt;
        }
        line.kind = Kind::Reaction;
        line.name = name;
        line.nErrors = static_cast<int>(negative ? -value : value);
        return line;
    }
    if (!startsWith(field, "state=")) {
        return std::nullopt;
    }
    line.state = field.substr(6);
    if (name == "EvRequestSystemState" || name == "EvNotifySystemState") {
        line.kind = Kind::Reaction;
        line.name = name;
        return line;
    }
    if (name == "ErrorHandler::requestSystemState") {
        line.kind = Kind::Request;
        return line;
    }
    return std::nullopt;
}

std::optional<ModuleLine> discardedLine(std::string_view text) {
    constexpr std::string_view opening = "Discarded event ";
    constexpr std::string_view middle = " in state ";
    const std::size_t split = text.find(middle);
    if (!startsWith(text, opening) || split == std::string_view::npos) {
        return std::nullopt;
    }
    ModuleLine line;
    line.kind = Kind::Discarded;
    line.name = shortName(text.substr(opening.size(), split - opening.size()));
    line.states = shortName(text.substr(split + middle.size()));
    return line;
}

} // namespace

bool refusesStep(const std::string& step, const std::string& fatalText) {
    static const struct {
        std::string_view step;
        std::array<std::string_view, 4> refusals; // empty ones at the end
    } refusals[] = {
        {"initModule", {"mErrorHandler already set"}},
        {"registerModule", {"mErrorHandler not set", "mStateMachine already set"}},
        {"connectModule", {"mErrorHandler not set", "mStateMachine not set", "mWelt already set"}},
        {"stopModule",
         {"mErrorHandler not set", "mStateMachine not set", "mWelt not set",
          "mStateMachine already stopped"}},
        {"disconnectModule", {"mErrorHandler not set", "mWelt not set"}},
    };
    for (const auto& entry : refusals) {
        if (entry.step == step) {
            return !fatalText.empty() &&
                   std::find(entry.refusals.begin(), entry.refusals.end(), fatalText) != entry.refusals.end();
        }
    }
    return false;
}

bool secondClient(const std::string& fatalText) {
    return fatalText == "mClient already set";
}

bool passesDuringError(const std::string& state) {
    return state == "SystemStateReboot" || state == "SystemStateShutdown";
}

ModuleLine recognise(const LogRecord& record) {
    const std::string_view text = record.text;
    ModuleLine line;
    if (record.fatal) {
        line.kind = Kind::Fatal;
        line.name = record.text;
        return line;
    }
    if (text.empty()) {
        return line;
    }
    for (const char* step :
         {"initModule", "registerModule", "connectModule", "stopModule", "disconnectModule"}) {
        if (text == step) {
            line.kind = Kind::Lifecycle;
            line.name = step;
            return line;
        }
    }
    if (text == "ErrorHandler::requestEngineReboot") {
        line.kind = Kind::EngineReboot;
        return line;
    }
    std::optional<ModuleLine> found;
    if (const std::size_t colon = text.find(": "); colon != std::string_view::npos) {
        found = machineLine(text.substr(colon + 2));
    }
    if (!found) {
        found = startsWith(text, "Discarded event ") ? discardedLine(text) : fieldLine(text);
    }
    return found ? *found : line;
}

} // namespace tarn::tracelog
