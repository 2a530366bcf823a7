/*
 * Cuts a scenario into lines, has each one parsed and acts on its kind: comments and expectations
 * go to the recorder, commands through a series of checks to the simulation. The first failed
 * check ends the handling of a line before anything is recorded or executed. Only the fact that
 * the module was unloaded is carried from one command to the next.
 */
#include "Interpreter.h"

#include "CommandParser.h"
#include "CommandTable.h"

namespace tarn::sim {

Interpreter::Interpreter(ISimulation& simulation, Recorder& recorder, std::string sourceName,
                         std::ostream& diagnostics)
    : mSimulation(simulation), mRecorder(recorder), mSourceName(std::move(sourceName)),
      mDiagnostics(diagnostics) {}

bool Interpreter::handleLine(int number, std::string_view line) {
    const ScenarioLine parsed = parseScenarioLine(line);
    switch (parsed.kind) {
    case ScenarioLine::Kind::Ignored:
        if (parsed.comment) {
            mRecorder.comment(*parsed.comment);
        }
        return true;
    case ScenarioLine::Kind::Expectation:
        mRecorder.expect(number, parsed.expectation);
        return true;
    case ScenarioLine::Kind::Invalid:
        return fail(number, parsed.error);
    case ScenarioLine::Kind::Command:
        break;
    }
    const Command& command = parsed.command;
    // Answered ahead of the checks below, so help still works after 'unload'.
    if (command.row->run == Run::ByInterpreter) {
        mDiagnostics << commandSummary() << std::flush;
        return true;
    }
    if (mUnloaded) {
        return fail(number, "nothing may follow 'unload'");
    }
    if (const std::string reason = mSimulation.unavailable(command); !reason.empty()) {
        return fail(number, "cannot " + command.text + ": " + reason);
    }
    // The block must be open before execution, so that what the command causes is recorded under
    // it.
    mRecorder.beginCommand(number, command);
    mSimulation.execute(command);
    mUnloaded = command.row->run == Run::Unload;
    return true;
}

int Interpreter::run(std::string_view scenario) {
    scenario = withoutByteOrderMark(scenario);
    int number = 0;
    while (!scenario.empty()) {
        const std::size_t end = scenario.find('\n');
        ++number;
        if (!handleLine(number, scenario.substr(0, end))) {
            return 2;
        }
        // The last line may lack a '\n'. Going on would add 1 to npos, which wraps to 0, and the
        // same line would be handled forever.
        if (end == std::string_view::npos) {
            break;
        }
        scenario.remove_prefix(end + 1);
    }
    return 0;
}

bool Interpreter::fail(int number, const std::string& reason) {
    mDiagnostics << mSourceName << ':' << number << ": " << reason << std::endl;
    return false;
}

} // namespace tarn::sim
