/*
 * Turns a log record into a ModuleLine by trying readers in a fixed order, and matches fatal texts
 * against lifecycle steps. In recognise, fatal records are settled first, then lifecycle lines,
 * lines behind a machine name, discarded events, and last reactions and requests. The first reader
 * that accepts a text wins, and a text that none accepts stays Unknown. A reader answers nothing
 * when an event or state it checks is not among the known records, which gives the next reader its
 * turn. The functions on fatal texts compare whole strings and keep no state.
 */
#include "ModuleLine.h"

#include <records.h>
#include <tarnlang_trace_reading.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace tarn::tracelog {

namespace {

using Kind = ModuleLine::Kind;
namespace records = dvcprx::dalt_mirel::records;

// The leaf names of a state list, joined by ", "; nothing if a state is not the chart's.
std::optional<std::string> leafStates(const std::vector<std::string>& paths) {
    std::string states;
    for (const std::string& path : paths) {
        const std::string_view leaf = lang::shortOfFullName(lang::leafOfPath(path));
        if (!records::isStateName(leaf)) {
            return std::nullopt;
        }
        states += (states.empty() ? "" : ", ") + std::string(leaf);
    }
    // A list without paths arrives here as an empty string, which callers accept as a line with no
    // active state; only a foreign state name gives nullopt.
    return states;
}

// Shared by the three event forms, which differ only in the text pattern and the kind. One unknown
// event or state rejects the whole line, so no half-filled ModuleLine gets out.
std::optional<ModuleLine> eventLine(Kind kind, const lang::EventLineText& text, std::string_view line) {
    const auto fields = lang::readEventLine(text, line);
    if (!fields || !records::isEventName(fields->event)) {
        return std::nullopt;
    }
    auto states = leafStates(fields->states);
    if (!states) {
        return std::nullopt;
    }
    ModuleLine read;
    read.kind = kind;
    read.name = fields->event;
    read.states = std::move(*states);
    return read;
}

// A line of the state machine, after "NAME: ".
std::optional<ModuleLine> machineLine(std::string_view text) {
    if (auto line = eventLine(Kind::Processing, lang::processingEventText, text)) {
        return line;
    }
    if (auto line = eventLine(Kind::Processed, lang::eventProcessedText, text)) {
        return line;
    }
    if (auto line = eventLine(Kind::Unconsumed, lang::unconsumedEventText, text)) {
        return line;
    }
    const auto paths = lang::readCurrentState(text);
    // A text that does not match and a list with a foreign state both end as nullopt here.
    auto states = paths ? leafStates(*paths) : std::nullopt;
    if (!states) {
        return std::nullopt;
    }
    ModuleLine line;
    line.kind = Kind::CurrentState;
    line.states = std::move(*states);
    return line;
}

// A signed 32-bit count, as %d writes it.
std::optional<int> count(const std::string& text) {
    // The text must not be empty and must hold only digits after an optional minus, since neither
    // is checked here.
    const bool negative = text.front() == '-';
    std::int64_t value = 0;
    for (const char c : std::string_view(text).substr(negative ? 1 : 0)) {
        value = value * 10 + (c - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
        // The negative limit is one higher: "-2147483648" passes, while "2147483648" gives
        // nullopt.
        if (value > (negative ? 2147483648LL : 2147483647LL)) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

// The chart's reactions and the handler's requests.
std::optional<ModuleLine> fieldLine(std::string_view text) {
    ModuleLine line;
    for (const records::ReactionLine& reaction : records::reactionLines) {
        const auto fields = lang::readFields(*reaction.line, text);
        if (!fields) {
            continue;
        }
        // The name of the pattern's first field decides where the value goes: an error count is
        // parsed as a number, anything else is kept as the state's text.
        if (std::string_view(reaction.line->fields[0]) == records::nErrorsField) {
            line.nErrors = count(fields->front());
            // A count outside 32 bits rejects the line outright instead of trying the remaining
            // reactions.
            if (!line.nErrors) {
                return std::nullopt;
            }
        } else {
            line.state = fields->front();
        }
        line.kind = Kind::Reaction;
        line.name = reaction.event;
        return line;
    }
    if (const auto fields = lang::readFields(records::systemStateRequest, text)) {
        line.kind = Kind::Request;
        line.state = fields->front();
        return line;
    }
    // Only the match counts here; no field is read from the line.
    if (lang::readFields(records::engineRebootRequest, text)) {
        line.kind = Kind::EngineReboot;
        return line;
    }
    return std::nullopt;
}

std::optional<ModuleLine> discardedLine(std::string_view text) {
    const auto fields = lang::readFields(lang::discardedEvent, text);
    if (!fields) {
        return std::nullopt;
    }
    const std::string_view event = lang::shortOfFullName((*fields)[0]);
    const std::string_view state = lang::shortOfFullName((*fields)[1]);
    // Both names are checked in their short form, the event from the first field and the state
    // from the second.
    if (!records::isEventName(event) || !records::isStateName(state)) {
        return std::nullopt;
    }
    ModuleLine line;
    line.kind = Kind::Discarded;
    line.name = event;
    line.states = state;
    return line;
}

} // namespace

bool refusesStep(const std::string& step, const std::string& fatalText) {
    using records::FatalRecord;
    // Each step is paired with the fatal texts that refuse it. A row with fewer than four leaves
    // the rest of its array as null pointers.
    static const struct {
        const lang::TraceLine<0>& step;
        std::array<const FatalRecord*, 4> refusals; // empty ones at the end
    } refusals[] = {
        {records::initModule, {&records::handlerAlreadySet}},
        {records::registerModule, {&records::handlerNotSet, &records::machineAlreadySet}},
        {records::connectModule,
         {&records::handlerNotSet, &records::machineNotSet, &records::weltAlreadySet}},
        {records::stopModule,
         {&records::handlerNotSet, &records::machineNotSet, &records::weltNotSet,
          &records::machineAlreadyStopped}},
        {records::disconnectModule, {&records::handlerNotSet, &records::weltNotSet}},
    };
    for (const auto& entry : refusals) {
        if (step == entry.step.format) {
            // The row of the matching step alone decides, so a text that refuses another step
            // gives false here.
            return std::any_of(entry.refusals.begin(), entry.refusals.end(),
                               [&fatalText](const FatalRecord* refusal) {
                                   // The null test must come first, because it keeps the unused
                                   // places of a short row from being dereferenced.
                                   return refusal != nullptr && fatalText == refusal->text;
                               });
        }
    }
    return false;
}

bool mayLeaveStepUndone(const std::string& step, const std::string& fatalText) {
    if (step == records::registerModule.format) {
        // The connector's text is the only one that counts for registerModule, so noErrorSet gives
        // true after connectModule but false after registerModule.
        return fatalText == records::noConnector.text;
    }
    if (step != records::connectModule.format) {
        return false;
    }
    for (const records::FatalRecord* answer :
         {&records::noConnection, &records::noErrorSet, &records::noSecondaryErrorSet, &records::noConnector,
          &records::noControllerState}) {
        if (fatalText == answer->text) {
            return true;
        }
    }
    return false;
}

bool secondClient(const std::string& fatalText) {
    return fatalText == records::clientAlreadySet.text;
}

ModuleLine recognise(const LogRecord& record) {
    const std::string_view text = record.text;
    ModuleLine line;
    // The fatal flag outranks the text: such a record keeps its full text as name, which the
    // functions above can then compare.
    if (record.fatal) {
        line.kind = Kind::Fatal;
        line.name = record.text;
        return line;
    }
    if (text.empty()) {
        return line;
    }
    for (const auto* step : records::lifecycleSteps) {
        if (lang::readFields(*step, text)) {
            line.kind = Kind::Lifecycle;
            line.name = step->format;
            return line;
        }
    }
    std::optional<ModuleLine> found;
    // "<machine name>: <text>"; the name itself is not read.
    if (const std::size_t colon = text.find(": "); colon != std::string_view::npos) {
        found = machineLine(text.substr(colon + 2));
    }
    if (!found) {
        found = discardedLine(text);
    }
    if (!found) {
        found = fieldLine(text);
    }
    // At this point line still has its default kind, Unknown.
    return found ? *found : line;
}

} // namespace tarn::tracelog
