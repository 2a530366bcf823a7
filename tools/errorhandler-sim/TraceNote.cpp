#include "TraceNote.h"

#include <records.h>
#include <tarnlang_trace_reading.h>

#include <vector>

namespace tarn::sim {

namespace {

// --trace-location appends " @ COMPONENT FILE:LINE FUNCTION"; a note leaves it out.
std::string_view withoutLocation(std::string_view message) {
    // The last " @ " is taken, so an earlier one in the message text survives when a location
    // follows it.
    const std::size_t at = message.rfind(" @ ");
    return at == std::string_view::npos ? message : message.substr(0, at);
}

// The text of a state machine's line, after "<machine name>: ".
std::string_view machineText(std::string_view message) {
    const std::size_t colon = message.find(": ");
    return colon == std::string_view::npos ? std::string_view() : message.substr(colon + 2);
}

// An event the module's records do not list is named as such, so that it cannot pass for one.
std::string eventNote(const std::string& event) {
    return dvcprx::dalt_mirel::records::isEventName(event) ? event : "(not in the module's records) " + event;
}

std::string_view withoutQualifier(std::string_view word) {
    const std::size_t qualifier = word.rfind("::");
    return qualifier == std::string_view::npos ? word : word.substr(qualifier + 2);
}

// One word of a line that is no machine line: "[state=SystemStateService]" gives "Service".
std::string_view shortWord(std::string_view word) {
    constexpr std::string_view kStateKey = "state=";
    constexpr std::string_view kStatePrefix = "SystemState";
    // Brackets go first because the prefix tests below look only at the start of the word. For
    // example, "(Foo::SystemStateSleep)," loses its punctuation, then "Foo::", then "SystemState",
    // and ends as "Sleep".
    while (!word.empty() && (word.front() == '[' || word.front() == '(')) {
        word.remove_prefix(1);
    }
    while (!word.empty() && (word.back() == ']' || word.back() == ')' || word.back() == ',')) {
        word.remove_suffix(1);
    }
    word = withoutQualifier(word);
    if (word.substr(0, kStateKey.size()) == kStateKey) {
        word.remove_prefix(kStateKey.size());
    }
    // The strict comparison leaves a bare "SystemState" as it is instead of reducing it to
    // nothing.
    if (word.size() > kStatePrefix.size() && word.substr(0, kStatePrefix.size()) == kStatePrefix) {
        word.remove_prefix(kStatePrefix.size());
    }
    return word;
}

// "set [state=SystemStateSleep] (a::b)" becomes "set Sleep b".
std::string shortWords(std::string_view message) {
    std::string note;
    while (!message.empty()) {
        const std::size_t blank = message.find(' ');
        // Without a further blank the count is npos, which takes the whole rest as the last word.
        const std::string_view word = shortWord(message.substr(0, blank));
        // Doubled blanks and words made only of brackets come out empty and add no extra blank to
        // the note.
        if (!word.empty()) {
            note += (note.empty() ? "" : " ") + std::string(word);
        }
        message = blank == std::string_view::npos ? std::string_view() : message.substr(blank + 1);
    }
    return note;
}

// The machine's event lines that a note names by their event.
struct MachineLine {
    const lang::EventLineText& text;
    std::string_view shortForm; // before the event's name
};

const std::vector<MachineLine>& machineLines() {
    static const std::vector<MachineLine> lines = {
        {lang::processingEventText, "processing "},
        {lang::unconsumedEventText, "unconsumed "},
    };
    return lines;
}

} // namespace

std::optional<ProcessedEvent> processedEvent(std::string_view message) {
    const auto line = lang::readEventLine(lang::eventProcessedText, machineText(withoutLocation(message)));
    if (!line || line->states.empty()) {
        return std::nullopt;
    }
    return ProcessedEvent{eventNote(line->event), std::string(lang::leafOfPath(line->states.front()))};
}

std::string shortTraceNote(std::string_view message) {
    message = withoutLocation(message);
    const std::string_view text = machineText(message);
    for (const MachineLine& line : machineLines()) {
        if (const auto read = lang::readEventLine(line.text, text)) {
            return std::string(line.shortForm) + eventNote(read->event);
        }
    }
    if (const auto states = lang::readCurrentState(text); states && !states->empty()) {
        return "in " + std::string(lang::leafOfPath(states->front()));
    }
    return shortWords(message);
}

} // namespace tarn::sim
