#include "PromiseSteps.h"

#include "ModuleLine.h"
#include <ShownText.h>

#include <ChartRules.h>
#include <PromiseChecker.h>
#include <RunStep.h>
#include <SystemStateNames.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <algorithm>
#include <optional>
#include <records.h>
#include <string>
#include <utility>
#include <vector>

namespace tarn::tracelog {

namespace chart = dvcprx::dalt_mirel;
using chart::records::nameOf;

namespace {

using promises::Inbound;
using promises::Outbound;
using promises::RunStep;

namespace call = calls::call;

Inbound::Kind lifecycleKind(const std::string& step) {
    static const std::pair<const char*, Inbound::Kind> steps[] = {
        {chart::records::initModule.format, Inbound::Kind::Init},
        {chart::records::registerModule.format, Inbound::Kind::Register},
        {chart::records::connectModule.format, Inbound::Kind::Connect},
        {chart::records::stopModule.format, Inbound::Kind::Stop},
        {chart::records::disconnectModule.format, Inbound::Kind::Disconnect},
    };
    for (const auto& [name, kind] : steps) {
        if (step == name) {
            return kind;
        }
    }
    return Inbound::Kind::Other;
}

// The steps a host makes before the given one, in its order; disconnect follows connect.
std::vector<Inbound::Kind> stepsBefore(Inbound::Kind step) {
    using K = Inbound::Kind;
    switch (step) {
    case K::Register:
        return {K::Init};
    case K::Connect:
        return {K::Init, K::Register};
    case K::Stop:
    case K::Disconnect:
        return {K::Init, K::Register, K::Connect};
    default:
        return {};
    }
}

// The platform's empty answer that a fatal record names, if it is one.
std::optional<calls::Service> unansweredService(const std::string& fatalText) {
    using calls::Service;
    static const std::pair<const chart::records::FatalRecord*, Service> answers[] = {
        {&chart::records::noConnection, Service::Welt},
        {&chart::records::noErrorSet, Service::PrimarySet},
        {&chart::records::noSecondaryErrorSet, Service::SecondarySet},
        {&chart::records::noConnector, Service::Connector},
        {&chart::records::noControllerState, Service::ControllerState},
    };
    for (const auto& [record, service] : answers) {
        if (fatalText == record->text) {
            return service;
        }
    }
    return std::nullopt;
}

// The failure the log shows as armed: the record's call answered with nothing.
RunStep platformFault(const std::string& fatalText, calls::Service service) {
    RunStep fault;
    fault.command = "(the platform) " + fatalText;
    fault.inbound.kind = Inbound::Kind::PlatformFault;
    fault.inbound.service = service;
    return fault;
}

const char* stepName(Inbound::Kind step) {
    switch (step) {
    case Inbound::Kind::Init:
        return chart::records::initModule.format;
    case Inbound::Kind::Register:
        return chart::records::registerModule.format;
    case Inbound::Kind::Connect:
        return chart::records::connectModule.format;
    default:
        return "";
    }
}

} // namespace

// The step being gathered, checked once the next one starts. The log shows the module's
// lifecycle steps and the chart's events as inbound calls; the handler's requests to the
// controller as they are traced; the client's prepareForOff and setErrorPresent as the chart's
// moves imply them (entering PrepareForOff, entering and leaving ErrorPresent), whether or not
// a client heard them (a client that heard the end of an error but not its start, after a
// disconnect dropped the one before, registered during it). A lifecycle step
// that the module ran is taken as confirmed, one it refused as not; the log holds no
// confirmation. A soft-switch press is passed on as a call the checker does not judge, since
// what answers it (the client's softswitchUnconsumed, the error sets' clearings) is not traced.
// A platform's empty answer is read as a failure armed just before the call that met it. After a
// request's line it names the request that the failure took, which the promises judge as though
// it had been made: the request is handed on as made, with no failure left armed. After a
// lifecycle step's line the step is left undone and unconfirmed.
struct PromiseSteps::Run {
    explicit Run(const Positions& where) : positions(where) {}

    void flush() {
        if (!current || gap) {
            return;
        }
        endBeforeReboot();
        const bool endHeard =
            std::any_of(current->outbound.begin(), current->outbound.end(),
                        [](const Outbound& call) { return call.is(Outbound::Kind::SetErrorPresent, false); });
        const bool lateClient = startUnheard && endHeard;
        if (endHeard) {
            startUnheard = false;
        }
        if (lateClient) {
            clientCameDuringError();
        }
        const int line = current->line;
        judge(std::move(*current), currentAt);
        current.reset();
        if (lateClient) {
            clientNotFollowed(line);
        }
    }

    void judge(RunStep step, const Where& at) {
        if (breach || gap) {
            return;
        }
        if (undecided) {
            held.emplace_back(std::move(step), at);
            return;
        }
        if (checker.check(step)) {
            breach = *checker.breach();
            breachAt = at;
        }
    }

    // A register or connect whose line a connector's or controller-state service's empty answer
    // follows met it, unless the answer was a later request's whose line the log's levels leave
    // out. The step after it tells: the same step run again, or one that needs it refused for
    // want of it, shows it undone; the same step refused as done, or one that needs it run,
    // shows it done; any other step tells nothing. Until then the steps are held; a log that ends
    // first takes it as done.
    struct Undecided {
        Inbound::Kind kind = Inbound::Kind::Other;
        std::string unanswered;
        calls::Service service = calls::Service::Connector;
    };

    void leftUndone(const Step& step, Inbound::Kind kind) {
        const calls::Service service = *unansweredService(step.unanswered);
        if (service == calls::Service::Connector || service == calls::Service::ControllerState) {
            undecided = Undecided{kind, step.unanswered, service};
            return;
        }
        RunStep fault = platformFault(step.unanswered, service);
        fault.line = static_cast<int>(step.where.line);
        judge(std::move(fault), step.where);
    }

    void decide(Inbound::Kind next, const std::string& refusal) {
        if (!undecided) {
            return;
        }
        const bool registering = undecided->kind == Inbound::Kind::Register;
        const bool again = next == undecided->kind;
        const bool needsIt = registering ? next == Inbound::Kind::Connect || next == Inbound::Kind::Stop
                                         : next == Inbound::Kind::Stop || next == Inbound::Kind::Disconnect;
        const char* const missing =
            registering ? chart::records::machineNotSet.text : chart::records::weltNotSet.text;
        const char* const present =
            registering ? chart::records::machineAlreadySet.text : chart::records::weltAlreadySet.text;
        if ((again && refusal.empty()) || (needsIt && refusal == missing)) {
            release(true);
        } else if ((again && refusal == present) || (needsIt && refusal.empty())) {
            release(false);
        }
    }

    void release(bool undone) {
        const Undecided step = *undecided;
        undecided.reset();
        std::vector<std::pair<RunStep, Where>> steps = std::move(held);
        held.clear();
        if (!steps.empty()) {
            if (undone) {
                RunStep fault = platformFault(step.unanswered, step.service);
                fault.line = steps.front().first.line;
                steps.insert(steps.begin(), {std::move(fault), steps.front().second});
            } else {
                steps.front().first.outbound.push_back(call::confirm(step.kind));
            }
        }
        for (auto& [heldStep, at] : steps) {
            judge(std::move(heldStep), at);
        }
    }

    void open(std::string command, Inbound::Kind kind, const Step& step) {
        flush();
        current = RunStep{};
        current->command = std::move(command);
        current->line = static_cast<int>(step.where.line);
        current->inbound.kind = kind;
        currentAt = step.where;
        movedFrom.reset();
    }

    void add(const Outbound& outbound) {
        if (current && !gap) {
            current->outbound.push_back(outbound);
        }
    }

    void missesSteps(const Where& where) {
        if (!gap) {
            gap = where;
            current.reset();
        }
    }

    void implied(Inbound::Kind kind, const Step& step) {
        open(std::string("(before the log) ") + stepName(kind), kind, step);
        add(call::confirm(kind));
    }

    // A log that starts later than the module's initModule: what its first step shows to have
    // run before. An event needs a registered module; whether it was connected too is left open
    // until a step tells.
    void startsWith(Inbound::Kind kind, const Step& step) {
        if (started) {
            return;
        }
        started = true;
        if (kind == Inbound::Kind::Init || (kind != Inbound::Kind::Other && !step.refusal.empty())) {
            return;
        }
        const std::vector<Inbound::Kind> before =
            kind == Inbound::Kind::Other ? stepsBefore(Inbound::Kind::Connect) : stepsBefore(kind);
        for (const Inbound::Kind earlier : before) {
            implied(earlier, step);
            startsAfter = stepName(earlier);
        }
        connectOpen = kind == Inbound::Kind::Other;
    }

    // A stop or disconnect that ran in a log that started before its connect showed.
    void connectedBefore(Inbound::Kind kind, const Step& step) {
        if (connectOpen && (kind == Inbound::Kind::Stop || kind == Inbound::Kind::Disconnect)) {
            implied(Inbound::Kind::Connect, step);
        }
        if (kind == Inbound::Kind::Connect || kind == Inbound::Kind::Stop ||
            kind == Inbound::Kind::Disconnect) {
            connectOpen = false;
        }
    }

    void lifecycle(const Step& step) {
        const Inbound::Kind kind = lifecycleKind(step.name);
        startsWith(kind, step);
        if (step.refusal.empty()) {
            connectedBefore(kind, step);
        }
        if (!step.unanswered.empty() && step.refusal.empty()) {
            flush();
            decide(kind, step.refusal);
            leftUndone(step, kind);
            open(step.name, kind, step);
            return;
        }
        open(step.name, kind, step);
        decide(kind, step.refusal);
        if (step.refusal.empty()) {
            add(call::confirm(kind));
            startUnheard = startUnheard || kind == Inbound::Kind::Disconnect;
        }
    }

    void event(const Step& step) {
        startsWith(Inbound::Kind::Other, step);
        if (step.before && !step.after) {
            // Level 2 is off here: what the event made the module do is not in the log.
            missesSteps(step.where);
            return;
        }
        const bool stopping =
            current && current->inbound.kind == Inbound::Kind::Stop && current->outbound.size() == 1;
        if (step.name == nameOf<chart::EvStop> && stopping) {
            return; // the stop step's own event
        }
        if (step.name == nameOf<chart::EvPreparedForOff> && answersForDroppedClient()) {
            return;
        }
        Inbound::Kind kind = Inbound::Kind::Other;
        std::optional<std::int32_t> state;
        if (step.name == nameOf<chart::EvRequestSystemState> ||
            step.name == nameOf<chart::EvNotifySystemState>) {
            clientRequestSeen = clientRequestSeen || step.name == nameOf<chart::EvRequestSystemState>;
            state = calls::parseSystemState(step.state);
            kind = !state                                             ? Inbound::Kind::Other
                   : step.name == nameOf<chart::EvRequestSystemState> ? Inbound::Kind::Request
                                                                      : Inbound::Kind::ControllerState;
        } else if (step.name == nameOf<chart::EvPreparedForOff>) {
            kind = Inbound::Kind::Prepared;
        } else if (step.name == nameOf<chart::EvStop>) {
            // A stop whose lifecycle line the log does not hold (level 1 off): it ran.
            kind = Inbound::Kind::Stop;
            connectedBefore(kind, step);
        }
        open(step.state.empty() ? step.name : step.name + " " + step.state, kind, step);
        current->inbound.state = state.value_or(0);
        if (kind == Inbound::Kind::Stop) {
            add(call::confirm(kind));
        }
    }

    // A disconnect that finds the chart preparing for off drops the client it asked, and the
    // module answers in that client's place within the step: the EvPreparedForOff right after
    // the step's line is the disconnect's own. No client's answer can come first, since at rest
    // PrepareForOff always waits for the client it asked.
    bool answersForDroppedClient() const {
        return current && current->inbound.kind == Inbound::Kind::Disconnect &&
               current->outbound.size() == 1 && chartState == nameOf<chart::PrepareForOff>;
    }

    // The request that follows an engine reboot asks for the client's last request. A log that
    // starts late and shows none does not tell what that was: the module is taken at its word.
    void leavingErrorAsks(std::int32_t state) {
        if (startsAfter.empty() || clientRequestSeen || !current || current->outbound.empty() ||
            current->outbound.back().kind != Outbound::Kind::RequestEngineReboot) {
            return;
        }
        RunStep asked;
        asked.command = "(before the log) requestSystemState " + calls::systemStateText(state);
        asked.inbound.kind = Inbound::Kind::Request;
        asked.inbound.state = state;
        checkBefore(std::move(asked));
        clientRequestSeen = true;
    }

    // A log that starts with the chart inside an error: the calls that brought it there.
    void startsIn(const std::string& state) {
        RunStep entered;
        entered.command = "(before the log) " + state;
        if (state == nameOf<chart::PrepareForOff>) {
            entered.outbound = {call::requestSystemState(dvcprx::dalt_mirel::SystemState::SystemStateService),
                                call::prepareForOff()};
        } else if (state == nameOf<chart::ErrorPresent>) {
            entered.outbound = {call::setErrorPresent(true)};
        } else {
            return;
        }
        checkBefore(std::move(entered));
    }

    // Leaving ErrorPresent, the chart's exit tells the client setErrorPresent(false) and asks for
    // the engine reboot right after it. An event that ends the error in ErrorPresent does so
    // first, so the false stands at the chart's move and the record after the move is its own,
    // "mClient not set" where it found no client. The answer that ends it while the client
    // prepared first hands the events held before the last error's removal to ErrorPresent, whose
    // requests come before the exit's: there the false stands just before the reboot's line.
    void errorEnds(bool fromPrepareForOff) {
        if (fromPrepareForOff) {
            endPending = true;
            return;
        }
        add(call::setErrorPresent(false));
        endJustTold = true;
    }

    void errorBegins() {
        add(call::setErrorPresent(true));
        startUnheard = false;
    }

    void endBeforeReboot() {
        if (std::exchange(endPending, false)) {
            add(call::setErrorPresent(false));
        }
    }

    // A setErrorPresent that found no client is still passed on, since it is the only mark the
    // log leaves of the chart's move and the requests are judged against it; all but the end of
    // an error after a disconnect dropped the client that heard its start: nobody heard either,
    // and the engine reboot that follows ends the error for the promises.
    void noClient(bool afterEnd) {
        if (!afterEnd || !startUnheard || !current || gap || current->outbound.empty() ||
            !current->outbound.back().is(Outbound::Kind::SetErrorPresent, false)) {
            return;
        }
        current->outbound.pop_back();
    }

    // A client that heard the end of an error but not its start registered during it, which the
    // log does not show (a client's registration is not traced), before the step that ended it.
    void clientCameDuringError() {
        RunStep registered;
        registered.command = "(not in the log) setClient";
        registered.inbound.kind = Inbound::Kind::Client;
        checkBefore(std::move(registered));
    }

    // What the client that came during the error heard besides the end is not in the log either
    // (its system states, what was given back at the answer): the checker follows it no further,
    // as it follows no other client of the log.
    void clientNotFollowed(int line) {
        RunStep gone;
        gone.command = "(not in the log) the client that came during the error";
        gone.line = line;
        gone.inbound.kind = Inbound::Kind::ClientNone;
        judge(std::move(gone), currentAt);
    }

    // A step the log implies before the one being gathered, checked at once.
    void checkBefore(RunStep step) {
        step.line = current ? current->line : 0;
        judge(std::move(step), currentAt);
    }

    // Events that PrepareForOff defers and a stopped chart discards were held by PrepareForOff
    // until the stop: the chart left PrepareForOff, whatever the log showed before.
    void discarded(const Step& step) {
        if (step.inState == nameOf<chart::Stopped> && movedFrom &&
            *movedFrom != nameOf<chart::PrepareForOff> &&
            promises::handles(std::string(nameOf<chart::PrepareForOff>), step.name,
                              promises::Handling::Defers)) {
            missesSteps(step.where);
        }
    }

    const Positions& positions;
    promises::PromiseChecker checker;
    std::optional<RunStep> current;
    Where currentAt;
    std::optional<std::string> movedFrom; // where the current step's event moved the chart from
    std::string chartState;               // where the log last left the chart; empty: not known
    std::optional<promises::Breach> breach;
    Where breachAt;
    bool started = false;
    std::string startsAfter;  // the last step that ran before the log starts; empty: none
    bool connectOpen = false; // and whether it was connectModule is not known yet
    bool clientRequestSeen = false;
    // The client that hears the next setErrorPresent may have heard no true: a disconnect dropped
    // the client since the last one.
    bool startUnheard = false;
    bool endPending = false;  // the answer ended the error; its setErrorPresent(false) is to come
    bool endJustTold = false; // the last thing handed on was the move that ended the error
    std::optional<Undecided> undecided;
    std::vector<std::pair<RunStep, Where>> held; // from the undecided step on
    std::optional<Where> gap; // where the log first misses steps; nothing is judged from there on
};

PromiseSteps::PromiseSteps(const Positions& positions) : mRun(std::make_unique<Run>(positions)) {}

PromiseSteps::~PromiseSteps() = default;

void PromiseSteps::step(const Step& step) {
    Run& run = *mRun;
    const bool afterEnd = std::exchange(run.endJustTold, false);
    switch (step.kind) {
    case Step::Kind::Lifecycle:
        run.lifecycle(step);
        return;
    case Step::Kind::Event:
        run.event(step);
        return;
    case Step::Kind::Request: {
        if (const auto state = calls::parseSystemState(step.state)) {
            run.leavingErrorAsks(*state);
            run.add(call::requestSystemState(*state));
        }
        return;
    }
    case Step::Kind::EngineReboot:
        run.endBeforeReboot();
        run.add(call::requestEngineReboot());
        return;
    case Step::Kind::Discarded:
        run.discarded(step);
        return;
    case Step::Kind::Fatal:
        if (step.name == chart::records::clientNotSet.text) {
            run.noClient(afterEnd);
        }
        return;
    default:
        return;
    }
}

void PromiseSteps::stateChange(const StateChange& change) {
    Run& run = *mRun;
    run.endJustTold = false;
    run.chartState = change.to;
    if (change.unseen) {
        // What the module did in the steps the log misses is not known; judging on would blame it.
        run.missesSteps(change.where);
    }
    if (run.gap) {
        return;
    }
    if (change.from.empty()) {
        run.startsIn(change.to);
        return;
    }
    if (run.current && !run.movedFrom) {
        run.movedFrom = change.from;
    }
    if (change.to == nameOf<chart::PrepareForOff>) {
        run.add(call::prepareForOff());
    }
    // From PrepareForOff straight back to NoErrorPresent the chart passes through ErrorPresent.
    if (change.to == nameOf<chart::ErrorPresent> ||
        (change.from == nameOf<chart::PrepareForOff> && change.to == nameOf<chart::NoErrorPresent>)) {
        run.errorBegins();
    }
    if (change.from == nameOf<chart::ErrorPresent> ||
        (change.from == nameOf<chart::PrepareForOff> && change.to == nameOf<chart::NoErrorPresent>)) {
        run.errorEnds(change.from == nameOf<chart::PrepareForOff>);
    }
}

void PromiseSteps::end(std::optional<double> /*lastTime*/, const std::string& /*lastTimeText*/) {
    mRun->flush();
    if (mRun->undecided) {
        mRun->release(false);
    }
}

bool PromiseSteps::broken() const {
    return mRun->breach.has_value();
}

namespace {

std::string promiseText(const promises::Breach& breach) {
    // The steps read from a log hold only calls the checker knows, so a breach names a promise.
    const promises::Promise promise = breach.promise.value_or(promises::Promise::ExactlyOnce);
    return "promise " + std::to_string(static_cast<int>(promise)) + " (" + promises::promiseName(promise) +
           ")";
}

} // namespace

std::optional<std::string> PromiseSteps::breachHeadline() const {
    if (!mRun->breach) {
        return std::nullopt;
    }
    return promiseText(*mRun->breach) + " broken at " + mRun->positions.of(mRun->breachAt);
}

bool PromiseSteps::judgesAny(const InputCounts& counts) {
    return counts.levels.count(1) > 0 || counts.levels.count(2) > 0;
}

std::vector<std::string> PromiseSteps::report(const InputCounts& counts) const {
    std::vector<std::string> lines;
    const bool lifecycle = counts.levels.count(1) > 0;
    const std::string sixForTheLifecycle = "6 for the lifecycle steps (each runs in the host's order and is "
                                           "refused out of it; a step that ran counts as confirmed)";
    const std::string clientSide = "1, 5 and 8, since the log holds neither the error sets' lists nor the "
                                   "client's calls";
    if (counts.levels.count(2) == 0) {
        const std::string levelTwo = "the handler's requests and the chart's states are written at level 2, "
                                     "which the log does not hold";
        if (!lifecycle) {
            lines.push_back("promises: none can be judged: " + levelTwo);
            return lines;
        }
        lines.push_back("promises: the log lets the checker judge only " + sixForTheLifecycle +
                        "; not 2, 3, 4 and 7, since " + levelTwo + ", nor " + clientSide);
    } else {
        const std::string judged =
            "promises: the log lets the checker judge 2 (filter during an error, the "
            "controller's side), 3 (leaving an error), 4 (requests honoured, against the "
            "module's own count), 7 (relayed one for one, the controller's side)";
        lines.push_back(lifecycle
                            ? judged + " and " + sixForTheLifecycle + "; not " + clientSide +
                                  ", nor the rest of 6, since it holds no error-set writes or device states"
                            : judged + "; not " + clientSide +
                                  ", nor 6, since it holds no lifecycle steps (level 1), confirmations, "
                                  "error-set writes or device states");
    }
    if (mRun->gap) {
        lines.push_back("  judged up to " + mRun->positions.of(*mRun->gap) + ", where the log misses steps");
    }
    if (!mRun->startsAfter.empty()) {
        lines.push_back("  the log starts after the module's " + mRun->startsAfter +
                        ": the steps before are taken as run");
    }
    if (const auto& breach = mRun->breach) {
        lines.push_back("  " + *breachHeadline() + ", " + calls::shown(breach->command) + ": " +
                        breach->detail);
    } else {
        lines.emplace_back("  each of them holds");
    }
    return lines;
}

} // namespace tarn::tracelog
