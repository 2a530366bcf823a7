#include "PromiseSteps.h"

#include "ModuleLine.h"
#include <ShownText.h>

#include <PromiseChecker.h>
#include <RunStep.h>
#include <SystemStateNames.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tarn::tracelog {

namespace {

using promises::Inbound;
using promises::Outbound;
using promises::RunStep;

namespace call = calls::call;

} // namespace

// The step being gathered, checked once the next one starts. The log shows the module's
// lifecycle steps and the chart's events as inbound calls; the handler's requests to the
// controller as they are traced; the client's prepareForOff and setErrorPresent as the chart's
// moves imply them (entering PrepareForOff, entering and leaving ErrorPresent). Confirmations of
// the steps the module ran are taken as made; connect and disconnect, whose effects the log does
// not show, are not passed on as lifecycle steps.
struct PromiseSteps::Run {
    explicit Run(const Positions& where) : positions(where) {}

    void flush() {
        if (!current || gap) {
            return;
        }
        if (!breach && checker.check(*current)) {
            breach = *checker.breach();
            breachAt = currentAt;
        }
        current.reset();
    }

    void open(std::string command, Inbound::Kind kind, const Step& step) {
        flush();
        current = RunStep{};
        current->command = std::move(command);
        current->line = static_cast<int>(step.where.line);
        current->inbound.kind = kind;
        currentAt = step.where;
    }

    void add(const Outbound& outbound) {
        if (current && !gap) {
            current->outbound.push_back(outbound);
        }
    }

    // A log that starts after the module registered: its events imply init and register.
    void registeredBefore(const Step& step) {
        if (registered) {
            return;
        }
        registered = true;
        startsRegistered = true;
        open("(before the log) initModule", Inbound::Kind::Init, step);
        add(call::confirm(Inbound::Kind::Init));
        open("(before the log) registerModule", Inbound::Kind::Register, step);
        add(call::confirm(Inbound::Kind::Register));
    }

    void lifecycle(const Step& step) {
        Inbound::Kind kind = Inbound::Kind::Other;
        if (step.name == "initModule") {
            kind = Inbound::Kind::Init;
        } else if (step.name == "registerModule") {
            kind = Inbound::Kind::Register;
            registered = true;
        } else if (step.name == "stopModule") {
            kind = Inbound::Kind::Stop;
        }
        open(step.name, kind, step);
        if (kind != Inbound::Kind::Other) {
            add(call::confirm(kind));
        }
    }

    void event(const Step& step) {
        registeredBefore(step);
        const bool stopping =
            current && current->inbound.kind == Inbound::Kind::Stop && current->outbound.size() == 1;
        if (step.name == "EvStop" && stopping) {
            return; // the stop step's own event
        }
        Inbound::Kind kind = Inbound::Kind::Other;
        std::optional<std::int32_t> state;
        if (step.name == "EvRequestSystemState" || step.name == "EvNotifySystemState") {
            state = calls::parseSystemState(step.state);
            kind = !state                                ? Inbound::Kind::Other
                   : step.name == "EvRequestSystemState" ? Inbound::Kind::Request
                                                         : Inbound::Kind::ControllerState;
        } else if (step.name == "EvSoftswitchPressed") {
            kind = Inbound::Kind::Softswitch;
        } else if (step.name == "EvPreparedForOff") {
            kind = Inbound::Kind::Prepared;
        } else if (step.name == "EvStop") {
            kind = Inbound::Kind::Stop;
        }
        open(step.state.empty() ? step.name : step.name + " " + step.state, kind, step);
        current->inbound.state = state.value_or(0);
        if (kind == Inbound::Kind::Stop) {
            add(call::confirm(kind));
        }
    }

    const Positions& positions;
    promises::PromiseChecker checker;
    std::optional<RunStep> current;
    Where currentAt;
    std::optional<promises::Breach> breach;
    Where breachAt;
    bool registered = false;
    bool startsRegistered = false;
    std::optional<Where> gap; // where the log first misses steps; nothing is judged from there on
};

PromiseSteps::PromiseSteps(const Positions& positions) : mRun(std::make_unique<Run>(positions)) {}

PromiseSteps::~PromiseSteps() = default;

void PromiseSteps::step(const Step& step) {
    Run& run = *mRun;
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        run.lifecycle(step);
        return;
    case Step::Kind::Event:
        run.event(step);
        return;
    case Step::Kind::Request: {
        if (const auto state = calls::parseSystemState(step.state)) {
            run.add(call::requestSystemState(*state));
        }
        return;
    }
    case Step::Kind::EngineReboot:
        run.add(call::requestEngineReboot());
        return;
    case Step::Kind::Fatal:
        // A refused lifecycle step is not confirmed.
        if (run.current && refusal(step.name) == Refusal::Step) {
            auto& calls = run.current->outbound;
            calls.erase(
                std::remove_if(calls.begin(), calls.end(),
                               [](const Outbound& made) { return made.kind == Outbound::Kind::Confirm; }),
                calls.end());
        }
        return;
    default:
        return;
    }
}

void PromiseSteps::stateChange(const StateChange& change) {
    Run& run = *mRun;
    if (change.unseen && !run.gap) {
        // What the module did in the steps the log misses is not known; judging on would blame it.
        run.gap = change.where;
        run.current.reset();
    }
    if (run.gap) {
        return;
    }
    if (change.to == "PrepareForOff") {
        run.add(call::prepareForOff());
    }
    // From PrepareForOff straight back to NoErrorPresent the chart passes through ErrorPresent.
    if (change.to == "ErrorPresent" || (change.from == "PrepareForOff" && change.to == "NoErrorPresent")) {
        run.add(call::setErrorPresent(true));
    }
    if (change.from == "ErrorPresent" || (change.from == "PrepareForOff" && change.to == "NoErrorPresent")) {
        run.add(call::setErrorPresent(false));
    }
}

void PromiseSteps::end(std::optional<double> /*lastTime*/, const std::string& /*lastTimeText*/) {
    mRun->flush();
}

bool PromiseSteps::broken() const {
    return mRun->breach.has_value();
}

std::vector<std::string> PromiseSteps::report(const InputCounts& counts) const {
    std::vector<std::string> lines;
    if (counts.levels.count(2) == 0) {
        lines.emplace_back("promises: none can be judged: the handler's requests and the chart's states are "
                           "written at level 2, which the log does not hold");
        return lines;
    }
    lines.emplace_back(
        "promises: the log lets the checker judge 2 (filter during an error, the controller's "
        "side), 3 (leaving an error), 4 (requests honoured, against the module's own count) and 7 "
        "(relayed one for one, the controller's side); not 1, 5 and 8, since the log holds neither "
        "the error sets' lists nor the client's calls, nor 6, since it holds no confirmations, "
        "error-set writes or device states");
    if (mRun->gap) {
        lines.push_back("  judged up to " + mRun->positions.of(*mRun->gap) + ", where the log misses steps");
    }
    if (mRun->startsRegistered) {
        lines.emplace_back("  the log starts after the module registered");
    }
    if (const auto& breach = mRun->breach) {
        // The steps read from a log hold only calls the checker knows, so a breach names a promise.
        const promises::Promise promise = breach->promise.value_or(promises::Promise::ExactlyOnce);
        lines.push_back("  promise " + std::to_string(static_cast<int>(promise)) + " (" +
                        promises::promiseName(promise) + ") broken at " + mRun->positions.of(mRun->breachAt) +
                        ", " + calls::shown(breach->command) + ": " + breach->detail);
    } else {
        lines.emplace_back("  each of them holds");
    }
    return lines;
}

} // namespace tarn::tracelog
