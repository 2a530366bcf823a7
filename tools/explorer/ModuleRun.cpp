#include "ModuleRun.h"

#include "ChartKey.h"

#include <AnsweringClient.h>
#include <CommandParser.h>
#include <CommandTable.h>
#include <TranscriptSteps.h>
#include <errorhandler.h>
#include <errorstate.h>
#include <module.h>

#include <fen_rask_host.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/vusk/ModuleHost.h>
#include <tarn/iface/welt/WeltHost.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace tarn::explorer {

namespace {

namespace welt = iface::welt;
namespace vusk = iface::vusk;
namespace dalt_mirel = dvcprx::dalt_mirel;
using promises::Outbound;

// A set by what the module can tell of it: whether anyone subscribed (every subscriber hears the
// same lists, and the module's own ones act alike) and the errors it holds, as a set (an error
// added twice is reported twice and removed at once with its twin).
std::string errorsKey(welt::SetId set) {
    std::set<std::string> held;
    for (const welt::Error& error : welt::errors(set)) {
        held.insert(std::to_string(error.getType()) + ':' + error.getCode() + ':' + error.getMri());
    }
    std::string key = welt::subscriberCount(set) > 0 ? "+" : "0";
    for (const std::string& error : held) {
        key += ' ' + error;
    }
    return key;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "explorer: %s\n", what);
    std::abort();
}

// A letter as the simulator reads it, parsed once a process: the alphabet is small and each
// letter is played millions of times.
const sim::Command& commandOf(const std::string& letter) {
    static std::map<std::string, sim::Command> parsed;
    const auto known = parsed.find(letter);
    if (known != parsed.end()) {
        return known->second;
    }
    sim::ScenarioLine line = sim::parseScenarioLine(letter);
    // Only a command whose row has a function to perform can be played; any other line ends the
    // process.
    if (line.kind != sim::ScenarioLine::Kind::Command || line.command.row->perform == nullptr) {
        fail(("a letter that is no call: " + letter).c_str());
    }
    // Adding entries to a std::map does not move the existing ones, so references returned earlier
    // stay valid.
    return parsed.emplace(letter, std::move(line.command)).first->second;
}

} // namespace

// Fatal records are written whatever the levels; a run has no use for any record.
Observations::Observations()
    : mStandIns([this](const Outbound& call) { add(call); },
                [this](const std::string& command) { addInside(command); }) {
    fen::rask::setLevels("none");
    fen::rask::setSink([](const fen::rask::Record&) {});
}

Observations::~Observations() {
    fen::rask::setSink({});
}

void Observations::addInside(const std::string& command) {
    mInside.push_back({mCalls.size(), command, sim::inboundOf(commandOf(command))});
}

std::vector<promises::NestedInbound> Observations::takeInside() {
    std::vector<promises::NestedInbound> inside;
    inside.swap(mInside);
    return inside;
}

std::vector<Outbound> Observations::take() {
    std::vector<Outbound> calls;
    calls.swap(mCalls);
    return calls;
}

// The module object takes its active object from the factory installed while it is built.
ModuleRun::ModuleRun(Observations& observations)
    : mObservations(observations), mActiveObject(std::make_shared<QueueActiveObject>()),
      mClient(std::make_shared<calls::AnsweringClient>(
          [&observations](const Outbound& call) { observations.add(call); },
          [&observations](const std::string& command) { observations.addInside(command); })) {
    iface::ao::setObjectFactory(std::make_shared<QueueObjectFactory>(mActiveObject));
    mModule = std::make_unique<dalt_mirel::ErrorHandlerModule>();
    iface::ao::setObjectFactory(nullptr);
}

ModuleRun::~ModuleRun() {
    tearDown();
}

// Has no effect on the run, so it can be asked before play, which performs the letter without
// asking itself.
bool ModuleRun::available(const std::string& letter) const {
    return sim::missingFor(commandOf(letter).row->need).empty();
}

// The letter is carried out as the simulator carries out its command, on the module object.
std::optional<promises::Breach> ModuleRun::play(const std::string& letter) {
    const sim::Command& command = commandOf(letter);
    promises::RunStep step;
    step.command = letter;
    step.inbound = sim::inboundOf(command);
    command.row->perform(sim::CommandTarget{mModule.get(), mClient}, command);
    mActiveObject->runUntilIdle();
    step.outbound = mObservations.take();
    step.nested = mObservations.takeInside();
    std::optional<promises::Breach> breach = mChecker.check(step);
    mLastCalls = std::move(step.outbound);
    return breach;
}

std::string ModuleRun::stateKey(bool platformFaults) {
    // A checker that found a breach judges nothing more, whatever its state says.
    std::string key = mChecker.stateKey(platformFaults) + (mChecker.breach() ? " broken |" : " |");
    for (const welt::SetId set : {welt::SetId::Primary, welt::SetId::Secondary}) {
        key += ' ' + errorsKey(set) + " |";
    }
    key += dalt_mirel::heldErrorHandler() ? " S" : " -";
    key += dalt_mirel::heldControllerStateClient() ? "C " : "- ";
    // The stand-ins' calls armed to answer with nothing.
    for (const bool fails :
         {welt::failsNext(welt::Opening::Connect), welt::failsNext(welt::Opening::OpenErrorSet),
          welt::failsNext(welt::Opening::OpenSecondaryErrorSet),
          dalt_mirel::failsNext(dalt_mirel::Lookup::GetConnector),
          dalt_mirel::failsNext(dalt_mirel::Lookup::GetControllerState)}) {
        key += fails ? '1' : '0';
    }
    // The answers armed: the client's to prepareForOff, the controller's to a request.
    key += mClient->answersNextPrepareForOff() ? " P" : " -";
    const dalt_mirel::RequestAnswer answer = dalt_mirel::nextRequestAnswer();
    switch (answer.kind) {
    case dalt_mirel::RequestAnswer::Kind::None:
        key += '-';
        break;
    case dalt_mirel::RequestAnswer::Kind::Echo:
        key += 'E';
        break;
    case dalt_mirel::RequestAnswer::Kind::Given:
        key += 'G' + std::to_string(answer.state);
        break;
    }
    key += " |";
    const auto handler = mModule->errorHandler();
    if (!handler) {
        return key;
    }
    const dalt_mirel::ErrorHandler::InnerData& data = handler->innerData();
    for (const bool held :
         {data.mClient != nullptr, data.mWelt != nullptr, data.mErrorSet != nullptr,
          data.mSecondaryErrorSet != nullptr, data.mErrorClient != nullptr,
          data.mSecondaryErrorClient != nullptr, data.mErrorPresent.at(true), data.mErrorPresent.at(false)}) {
        key += held ? '1' : '0';
    }
    if (data.mStateMachine) {
        key += " | " +
               chartKey(*data.mStateMachine, platformFaults ? HeldCount::OnceOrMore : HeldCount::Ignored);
    }
    return key;
}

// The handler and its statechart hold each other; releasing the stopped statechart lets both go.
void ModuleRun::tearDown() {
    std::weak_ptr<dalt_mirel::ErrorHandler> released;
    mActiveObject->post([this, &released] {
        const auto handler = mModule->errorHandler();
        released = handler;
        if (!handler) {
            return;
        }
        if (handler->registered() && !handler->stopped()) {
            handler->stopHandler();
        }
        handler->disconnectHandler();
        handler->releaseStateMachine();
    });
    mActiveObject->runUntilIdle();
    dalt_mirel::resetConnector();
    welt::reset();
    mModule.reset();
    mObservations.take();
    mObservations.takeInside();
    if (!released.expired()) {
        fail("the handler outlived its run");
    }
}

} // namespace tarn::explorer
