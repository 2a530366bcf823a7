/*
 * Turns the text of a recorded run into steps by splitting each line into words at white space.
 * The command goes through inboundOf, and each line after it through outboundOf to callOf, which
 * picks a reader by the receiver in the second word. A reader that does not know its words returns
 * nothing, and outboundOf alone turns that into an Unread call, so a failed reading stays visible
 * in the step. Nothing is remembered between lines; the static word tables are constant.
 */
#include "TranscriptSteps.h"

#include <CommandParser.h>
#include <SystemStateNames.h>

#include <map>
#include <sstream>

namespace tarn::promises {

namespace {

using Step = Inbound::Kind;
using Kind = Outbound::Kind;

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Falls back to 0 where parseInt32 gives no value, so a caller cannot tell such a word from a
// written 0.
std::int32_t numberOf(const std::string& word) {
    return sim::parseInt32(word).value_or(0);
}

// The name is tried first and the number second, so a transcript may write a state either way.
std::int32_t stateOf(const std::string& word) {
    if (const auto state = sim::systemStateFromName(word)) {
        return *state;
    }
    return numberOf(word);
}

// Returned by reference because inboundOf compares an iterator from one call with end() from
// another; both must belong to the same map.
const std::map<std::string, Step>& lifecycleWords() {
    static const std::map<std::string, Step> words{{"init", Step::Init},
                                                   {"register", Step::Register},
                                                   {"connect", Step::Connect},
                                                   {"stop", Step::Stop},
                                                   {"disconnect", Step::Disconnect}};
    return words;
}

Inbound inboundOf(const std::vector<std::string>& w) {
    Inbound inbound;
    // A word past the end reads as empty, so the branches below can compare words without checking
    // the size first.
    const auto word = [&w](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    // A lifecycle word counts only when it stands alone: "stop" gives Stop, while "stop now"
    // matches no branch and leaves the kind that Inbound starts with.
    if (const auto step = lifecycleWords().find(word(0)); step != lifecycleWords().end() && w.size() == 1) {
        inbound.kind = step->second;
    } else if (word(0) == "client") {
        // Any second word other than "none", or no second word, means a client is there.
        inbound.kind = word(1) == "none" ? Step::ClientNone : Step::Client;
    } else if (word(0) == "softswitch") {
        inbound.kind = Step::Softswitch;
    } else if (word(0) == "prepared") {
        inbound.kind = Step::Prepared;
    } else if (word(0) == "request") {
        inbound.kind = Step::Request;
        inbound.state = stateOf(word(1));
    } else if (word(0) == "raise" || word(0) == "clear") {
        inbound.kind = word(0) == "raise" ? Step::Raise : Step::Clear;
        inbound.code = numberOf(word(1));
    } else if (word(0) == "controller" && word(1) == "raise") {
        inbound.kind = Step::ControllerRaise;
        inbound.code = numberOf(word(2));
    } else if (word(0) == "controller" && word(1) == "device") {
        inbound.kind = Step::ControllerDevice;
        inbound.first = numberOf(word(2));
        inbound.second = numberOf(word(3));
    } else if (word(0) == "controller" && word(1) == "state") {
        inbound.kind = Step::ControllerState;
        inbound.state = stateOf(word(2));
    }
    return inbound;
}

// "primary", "secondary", or either with its subscriber's number: "secondary[2]".
std::optional<ErrorSet> setOf(const std::string& word) {
    // Without a '[' find gives npos and substr keeps the whole word. The subscriber's number is
    // dropped, so "secondary[2]" and "secondary" name the same set.
    const std::string name = word.substr(0, word.find('['));
    if (name == "primary") {
        return ErrorSet::Primary;
    }
    if (name == "secondary") {
        return ErrorSet::Secondary;
    }
    return std::nullopt;
}

// "type=2" gives "2".
std::string valueOf(const std::string& word) {
    // Only the first '=' splits, so "code=a=b" gives "a=b"; a word without one gives an empty
    // string.
    const auto equals = word.find('=');
    return equals == std::string::npos ? std::string() : word.substr(equals + 1);
}

// Reads w[2] unchecked because callOf has already refused lines of fewer than three words;
// arguments after it are checked here. A setErrorPresent with anything but "true" or "false" is
// left unread and not taken for false.
std::optional<Outbound> clientCall(const std::vector<std::string>& w) {
    Outbound call;
    if (w[2] == "prepareForOff") {
        call.kind = Kind::PrepareForOff;
    } else if (w[2] == "softswitchUnconsumed") {
        call.kind = Kind::SoftswitchUnconsumed;
    } else if (w[2] == "setErrorPresent" && w.size() > 3 && (w[3] == "true" || w[3] == "false")) {
        call.kind = Kind::SetErrorPresent;
        call.present = w[3] == "true";
    } else if (w[2] == "notifySystemState" && w.size() > 3) {
        call.kind = Kind::NotifySystemState;
        call.state = stateOf(w[3]);
    } else if (w[2] == "notifyDeviceState" && w.size() > 4) {
        call.kind = Kind::NotifyDeviceState;
        call.first = numberOf(w[3]);
        call.second = numberOf(w[4]);
    } else {
        return std::nullopt;
    }
    return call;
}

// Serves two receivers, so each branch tests the receiver together with the method:
// setErrorHandler is known on the connector only, the other calls on the controller only.
std::optional<Outbound> controllerCall(const std::vector<std::string>& w) {
    Outbound call;
    if (w[1] == "controller" && w[2] == "requestSystemState" && w.size() > 3) {
        call.kind = Kind::RequestSystemState;
        call.state = stateOf(w[3]);
    } else if (w[1] == "controller" && w[2] == "requestEngineReboot") {
        call.kind = Kind::RequestEngineReboot;
    } else if ((w[1] == "controller" && w[2] == "setClient") ||
               (w[1] == "connector" && w[2] == "setErrorHandler")) {
        // Both wiring calls share one kind, and their arguments are not kept.
        call.kind = Kind::ControllerCall;
    } else {
        return std::nullopt;
    }
    return call;
}

// The method's name chooses the set here, since the receiver is "welt" for both.
std::optional<Outbound> weltCall(const std::vector<std::string>& w) {
    Outbound call;
    call.kind = Kind::OpenErrorSet;
    if (w[2] == "openErrorSet") {
        call.set = ErrorSet::Primary;
    } else if (w[2] == "openSecondaryErrorSet") {
        call.set = ErrorSet::Secondary;
    } else {
        return std::nullopt;
    }
    return call;
}

std::optional<Outbound> setCall(const std::vector<std::string>& w) {
    Outbound call;
    // Holds a value because callOf calls this only after setOf has accepted the same word.
    call.set = *setOf(w[1]);
    if (w[2] == "subscribe") {
        call.kind = Kind::Subscribe;
    } else if (w[2] == "addError" && w.size() > 5) {
        call.kind = Kind::AddError;
        // Arguments are found by their position; the label before '=' is not compared. In "<
        // primary addError type=2 mri=A code=B" the words 3, 4 and 5 give 2, "A" and "B".
        call.type = numberOf(valueOf(w[3]));
        call.mri = valueOf(w[4]);
        call.code = valueOf(w[5]);
    } else if (w[2] == "removeErrors" && w.size() > 4) {
        call.kind = Kind::RemoveErrors;
        call.type = numberOf(valueOf(w[3]));
        call.code = valueOf(w[4]);
        // A code of "-" stands for any code; the dash itself also stays in call.code.
        call.anyCode = call.code == "-";
    } else {
        return std::nullopt;
    }
    return call;
}

std::optional<Outbound> callOf(const std::vector<std::string>& w) {
    if (w.size() < 3) {
        return std::nullopt;
    }
    if (w[0] == "=" && w[2] == "errorsChanged" && setOf(w[1])) {
        Outbound report;
        report.kind = Kind::Report;
        report.set = *setOf(w[1]);
        // Each word after errorsChanged adds the number before its colon, so "2:1" adds 2. With no
        // such words the report is still returned, with an empty type list.
        for (std::size_t i = 3; i < w.size(); ++i) {
            report.types.push_back(numberOf(w[i].substr(0, w[i].find(':'))));
        }
        return report;
    }
    // A '=' line that was not a readable report ends here and becomes Unread in outboundOf.
    if (w[0] != "<") {
        return std::nullopt;
    }
    if (w[1] == "host") {
        // Confirmations map to the same kinds as the inbound lifecycle commands, so a confirmation
        // can be compared directly with the step it answers.
        static const std::map<std::string, Step> confirmations{{"confirmInitModule", Step::Init},
                                                               {"confirmRegisterModule", Step::Register},
                                                               {"confirmConnectModule", Step::Connect},
                                                               {"confirmStopModule", Step::Stop},
                                                               {"confirmDisconnectModule", Step::Disconnect}};
        const auto confirmation = confirmations.find(w[2]);
        if (confirmation == confirmations.end()) {
            return std::nullopt;
        }
        Outbound confirm;
        confirm.kind = Kind::Confirm;
        confirm.step = confirmation->second;
        return confirm;
    }
    if (w[1] == "client") {
        return clientCall(w);
    }
    if (w[1] == "controller" || w[1] == "connector") {
        return controllerCall(w);
    }
    if (w[1] == "welt") {
        return weltCall(w);
    }
    // This test is what setCall's unchecked use of setOf relies on.
    if (setOf(w[1])) {
        return setCall(w);
    }
    return std::nullopt;
}

// Calls ("< ...") and reports ("= ...") are read; a line of either kind that reads as none of
// the known ones is kept as unread, for the checker to refuse. Records ("~", "!") are no calls.
std::optional<Outbound> outboundOf(const std::string& line) {
    const std::vector<std::string> w = wordsOf(line);
    if (w.empty() || (w[0] != "<" && w[0] != "=")) {
        return std::nullopt;
    }
    if (auto call = callOf(w)) {
        return call;
    }
    Outbound unread;
    unread.kind = Kind::Unread;
    // Keeps the line as it was recorded, not the split words, so that a message can quote it.
    unread.text = line;
    return unread;
}

} // namespace

// Calls keep the order of the lines. The step's line number stays 0 here; stepsOf fills it in.
RunStep stepFromLines(const std::string& command, const std::vector<std::string>& lines) {
    RunStep step;
    step.command = command;
    step.inbound = inboundOf(wordsOf(command));
    for (const std::string& line : lines) {
        if (auto call = outboundOf(line)) {
            step.outbound.push_back(std::move(*call));
        }
    }
    return step;
}

std::vector<RunStep> stepsOf(const std::vector<sim::RecordedBlock>& blocks) {
    std::vector<RunStep> steps;
    for (const sim::RecordedBlock& block : blocks) {
        if (block.line == 0) {
            continue;
        }
        steps.push_back(stepFromLines(block.command, block.actual));
        steps.back().line = block.line;
    }
    return steps;
}

} // namespace tarn::promises
