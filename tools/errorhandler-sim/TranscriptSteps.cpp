/*
 * Rebuilds promise-checker steps from recorded text: a block's command is parsed again for its
 * inbound call, and its output lines are sorted into outbound calls and nested inbound ones.
 */
#include "TranscriptSteps.h"

#include "CommandParser.h"
#include "CommandTable.h"

#include <CallText.h>
#include <InsideCalls.h>

namespace tarn::sim {

calls::Inbound inboundOf(const Command& command) {
    using Kind = calls::Inbound::Kind;
    calls::Inbound inbound;
    inbound.kind = command.row->inbound;
    // Only the values that the kind carries are copied; otherwise the fields keep their defaults.
    switch (inbound.kind) {
    case Kind::Request:
    case Kind::ControllerState:
        inbound.state = command.first;
        break;
    case Kind::Raise:
    case Kind::Clear:
    case Kind::ControllerRaise:
        inbound.code = command.first;
        break;
    case Kind::ControllerDevice:
        inbound.first = command.first;
        inbound.second = command.second;
        break;
    case Kind::PlatformFault:
        inbound.service = command.row->fails;
        break;
    default:
        break;
    }
    return inbound;
}

promises::RunStep stepFromLines(const std::string& command, const std::vector<std::string>& lines) {
    promises::RunStep step;
    step.command = command;
    const ScenarioLine parsed = parseScenarioLine(command);
    // Text that does not parse as a command still gives a step, with its calls but a default
    // inbound.
    if (parsed.kind == ScenarioLine::Kind::Command) {
        step.inbound = inboundOf(parsed.command);
    }
    for (const std::string& line : lines) {
        if (auto call = calls::readLine(line)) {
            step.outbound.push_back(std::move(*call));
        } else if (auto inside = calls::readInsideCallLine(line)) {
            const ScenarioLine nested = parseScenarioLine(*inside);
            if (nested.kind == ScenarioLine::Kind::Command) {
                // The outbound count so far fixes the nested call's place: after two call lines it
                // is 2.
                step.nested.push_back({step.outbound.size(), *inside, inboundOf(nested.command)});
            }
        }
    }
    return step;
}

std::vector<promises::RunStep> stepsOf(const std::vector<RecordedBlock>& blocks) {
    std::vector<promises::RunStep> steps;
    for (const RecordedBlock& block : blocks) {
        if (block.line == 0) {
            continue;
        }
        steps.push_back(stepFromLines(block.command, block.actual));
        steps.back().line = block.line;
    }
    return steps;
}

} // namespace tarn::sim
