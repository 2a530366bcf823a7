#include "TranscriptSteps.h"

#include <CallText.h>
#include <SystemStateNames.h>
#include <Words.h>

#include <map>
#include <sstream>

namespace tarn::promises {

namespace {

using Step = Inbound::Kind;

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::int32_t numberOf(const std::string& word) {
    return calls::parseInt32(word).value_or(0);
}

std::int32_t stateOf(const std::string& word) {
    if (const auto state = calls::systemStateFromName(word)) {
        return *state;
    }
    return numberOf(word);
}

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
    const auto word = [&w](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (const auto step = lifecycleWords().find(word(0)); step != lifecycleWords().end() && w.size() == 1) {
        inbound.kind = step->second;
    } else if (word(0) == "client") {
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

} // namespace

RunStep stepFromLines(const std::string& command, const std::vector<std::string>& lines) {
    RunStep step;
    step.command = command;
    step.inbound = inboundOf(wordsOf(command));
    for (const std::string& line : lines) {
        if (auto call = calls::readLine(line)) {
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
