/*
 * Shortens trace messages to brief notes and picks the event and resulting state out of a
 * processed-event line. A note is tried first as a machine line, then as a current-state line, and
 * otherwise shortened word by word. The helpers pass views into the caller's message, and the
 * results are copied into strings before they are returned.
 */
#include "TraceNote.h"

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

// The text between "phrase[" and the next ']': "unconsumed event [EvStop] ..." gives "EvStop".
std::optional<std::string_view> bracketAfter(std::string_view message, std::string_view phrase) {
    const std::size_t at = message.find(phrase);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t open = at + phrase.size();
    const std::size_t close = message.find(']', open);
    // An opening phrase without its closing bracket counts as no match, so the caller can try
    // another form.
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return message.substr(open, close - open);
}

// The innermost state of the first state list after from: "[ 1: {Container::ErrorPresent} ]".
std::optional<std::string_view> leafState(std::string_view message, std::size_t from) {
    const std::size_t open = message.find('{', from);
    // When no '{' was found, this search starts at npos and fails too, so one test afterwards
    // covers both.
    const std::size_t close = message.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view state = message.substr(open + 1, close - open - 1);
    // "Container::ErrorPresent" becomes "ErrorPresent"; a name without "::" stays whole.
    if (const std::size_t outer = state.rfind("::"); outer != std::string_view::npos) {
        state.remove_prefix(outer + 2);
    }
    return state;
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

// The machine's own lines, as the logged state machine base writes them after its name.
struct MachineLine {
    std::string_view phrase;
    std::string_view shortForm; // before the event's name
};

const std::vector<MachineLine>& machineLines() {
    static const std::vector<MachineLine> lines = {
        {"Processing event [", "processing "},
        {"unconsumed event [", "unconsumed "},
    };
    return lines;
}

} // namespace

std::optional<ProcessedEvent> processedEvent(std::string_view message) {
    constexpr std::string_view kProcessed = "Event processed [";
    const auto event = bracketAfter(message, kProcessed);
    if (!event) {
        return std::nullopt;
    }
    // The search for the state starts behind the event's name, so a brace before that point cannot
    // be taken for the state list. "Event processed [EvStop] [ 1: {Container::ErrorPresent} ]"
    // yields EvStop and ErrorPresent.
    const auto state = leafState(message, message.find(kProcessed) + kProcessed.size() + event->size());
    if (!state) {
        return std::nullopt;
    }
    return ProcessedEvent{std::string(*event), std::string(*state)};
}

std::string shortTraceNote(std::string_view message) {
    // The location goes first, or its component, file and function would end up as words of the
    // note.
    message = withoutLocation(message);
    for (const MachineLine& line : machineLines()) {
        if (const auto event = bracketAfter(message, line.phrase)) {
            return std::string(line.shortForm) + std::string(*event);
        }
    }
    constexpr std::string_view kCurrent = "Current state [";
    if (const std::size_t at = message.find(kCurrent); at != std::string_view::npos) {
        // A current-state line without a complete pair of braces falls through to the word-by-word
        // form.
        if (const auto state = leafState(message, at)) {
            return "in " + std::string(*state);
        }
    }
    return shortWords(message);
}

} // namespace tarn::sim
