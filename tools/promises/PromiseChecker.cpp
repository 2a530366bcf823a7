#include "PromiseChecker.h"

#include "ChartRules.h"
#include "ErrorFilter.h"

#include <dalt_mirel_enums.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace tarn::promises {

namespace {

using dvcprx::dalt_mirel::SystemState;
using Kind = Outbound::Kind;
using Step = Inbound::Kind;
using Clearing = std::map<std::pair<ErrorSet, std::int32_t>, int>;

constexpr std::int32_t countedType = 2;
// Held requests are told apart up to this many: two armed failures drop two of them, and the
// next passes.
constexpr int heldRequestsTold = 3;
constexpr std::int32_t clearedType = 3;
const char* const controllerMri = "/controller";

bool isLifecycle(Step step) {
    return step == Step::Init || step == Step::Register || step == Step::Connect || step == Step::Stop ||
           step == Step::Disconnect;
}

// After a request for one of these, the first error begins without SystemStateService and
// prepareForOff: it tells the client at once.
bool skipsPrepareForOff(std::int32_t requested) {
    return requested == SystemState::SystemStateReboot || requested == SystemState::SystemStateShutdown;
}

// These calls must not come between the steps that end an error. Calls to the client are not among
// them and may fall in between.
bool isControllerCall(Kind kind) {
    return kind == Kind::SetErrorHandler || kind == Kind::SetClient || kind == Kind::RequestSystemState ||
           kind == Kind::RequestEngineReboot;
}

bool isClientCall(Kind kind) {
    return kind == Kind::PrepareForOff || kind == Kind::SetErrorPresent || kind == Kind::NotifySystemState ||
           kind == Kind::NotifyDeviceState || kind == Kind::SoftswitchUnconsumed;
}

std::string callText(const Outbound& call) {
    std::ostringstream text;
    text << call;
    return text.str();
}

std::string stateText(std::int32_t state) {
    return dvcprx::dalt_mirel::systemStateText(static_cast<SystemState>(state));
}

std::string relayText(Kind kind, std::int32_t state) {
    return std::string(kind == Kind::RequestSystemState ? "requestSystemState(" : "notifySystemState(") +
           stateText(state) + ")";
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

std::size_t countOf(const RunStep& step, Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(step.outbound.begin(), step.outbound.end(),
                      [kind](const Outbound& call) { return call.kind == kind; }));
}

// The soft switch's clearings in the step: how often each type was cleared from each set.
Clearing clearingsOf(const RunStep& step) {
    Clearing cleared;
    for (const Outbound& call : step.outbound) {
        // A removal that names a code answers a Clear from the controller and is left to
        // checkEffects().
        if (call.kind == Kind::RemoveErrors && call.anyCode) {
            // A new key starts at 0, so a repeated clearing gives 2 and no longer equals the
            // expected map of ones.
            ++cleared[{call.set, call.type}];
        }
    }
    return cleared;
}

} // namespace

const char* promiseName(Promise promise) {
    switch (promise) {
    case Promise::TruthAtRest:
        return "truth at rest";
    case Promise::FilterDuringError:
        return "filter during an error";
    case Promise::LeavingError:
        return "leaving an error";
    case Promise::RequestsHonoured:
        return "requests honoured";
    case Promise::Softswitch:
        return "soft switch";
    case Promise::ExactlyOnce:
        return "exactly once, in order";
    case Promise::RelayedOneForOne:
        return "relayed one for one";
    case Promise::NoWaitWithoutQuestion:
        return "no wait without a question";
    }
    return "?";
}

std::string describe(const Breach& breach) {
    // Steps are counted from 0 inside and from 1 in the text: a breach at step 4 reads "step 5".
    const std::string where = "step " + std::to_string(breach.step + 1) + ", " + breach.command + ": ";
    // A breach without a promise means that an outbound call could not be read, so there was
    // nothing to judge.
    if (!breach.promise) {
        return where + breach.detail;
    }
    return "promise " + std::to_string(static_cast<int>(*breach.promise)) + " (" +
           promiseName(*breach.promise) + ") broken after " + where + breach.detail;
}

std::optional<Breach> PromiseChecker::check(const RunStep& step) {
    // After a breach the state may be half updated, so later steps are not followed and the first
    // breach is returned again.
    if (mBreach) {
        return mBreach;
    }
    if (const Result broken = follow(step)) {
        mBreach = Breach{broken->promise, mSteps, step.line, step.command, broken->detail};
    }
    ++mSteps;
    return mBreach;
}

std::string PromiseChecker::stateKey(bool failuresToCome) const {
    std::string key;
    for (const bool value :
         {mInitialised, mRegistered, mConnected, mStopped, mClient, mClientLate, mAsked, mAnswerTaken,
          mFromReport, mAfterReboot, mServiceAsked, mPrepareSent, mTellFirst, mHeldNotification, mCounted[0],
          mCounted[1], mHeard.has_value(), mHeard.value_or(false)}) {
        key += value ? '1' : '0';
    }
    if (failuresToCome) {
        key += std::to_string(mHeldRequests) + (mRemovalHeld ? '/' : '-') + std::to_string(mHeldAfterRemoval);
    } else {
        key += mHeldRequests + mHeldAfterRemoval > 0 ? '1' : '0';
    }
    const auto text = [](const std::optional<std::int32_t>& state) {
        return state ? std::to_string(*state) : std::string("-");
    };
    key += ' ' + std::to_string(static_cast<int>(mPhase));
    key += ' ' + text(mClientRequest) + ' ' + text(mLastControllerRequest) + ' ' + text(mLastNotified);
    key += ' ' + std::to_string(static_cast<int>(mOwed)) + ' ';
    for (const bool failing : mFailing) {
        key += failing ? '1' : '0';
    }
    return key;
}

// What the step's calls must be as a whole, judged by the state before it; then what its calls
// into the module and the module's calls, in the order they were made, change and owe; then
// what must hold at rest.
PromiseChecker::Result PromiseChecker::follow(const RunStep& step) {
    mStep = StepOwes{};
    mStep.rebootsAhead = countOf(step, Kind::RequestEngineReboot);
    const Phase before = mPhase;
    if (Result broken = checkLifecycle(step)) {
        return broken;
    }
    if (isLifecycle(step.inbound.kind) && inOrder(step.inbound.kind)) {
        if (const auto fault = faultMet(step.inbound.kind)) {
            mFailing.at(static_cast<std::size_t>(*fault)) = false;
        }
    }
    if (Result broken = checkEffects(step)) {
        return broken;
    }
    if (Result broken = checkSoftswitch(step, before)) {
        return broken;
    }
    if (Result broken = followCalls(step)) {
        return broken;
    }
    settleDroppedRequests();
    // A failure armed from inside the step (a log shows it where the request that met it stood)
    // was met within it, whether or not the checker owed that request.
    if (std::any_of(step.nested.begin(), step.nested.end(),
                    [](const NestedInbound& call) { return call.inbound.kind == Step::PlatformFault; })) {
        clearRequestFaults(true);
    }
    if (Result broken = checkRelays()) {
        return broken;
    }
    if (Result broken = checkErrorBegun()) {
        return broken;
    }
    // A prepareForOff that no client received is answered by the module itself, in the same
    // step. What a chart that did not answer does then is what a chart that holds a reboot or
    // drops a press does too: it is judged by those promises.
    if (running() && mPhase == Phase::Preparing && !mAsked) {
        answer(false);
    }
    return checkAtRest();
}

// A call into the module made from inside one of the module's calls is read where it was made,
// between the calls it came after and those it came before.
PromiseChecker::Result PromiseChecker::followCalls(const RunStep& step) {
    followInbound(step.inbound);
    auto nested = step.nested.begin();
    const auto followNested = [&](std::size_t made) {
        for (; nested != step.nested.end() && nested->after <= made; ++nested) {
            followInbound(nested->inbound);
        }
    };
    for (std::size_t index = 0; index < step.outbound.size(); ++index) {
        followNested(index);
        if (Result broken = followOutbound(step.outbound[index])) {
            return broken;
        }
    }
    followNested(std::numeric_limits<std::size_t>::max());
    return std::nullopt;
}

void PromiseChecker::followInbound(const Inbound& inbound) {
    switch (inbound.kind) {
    case Step::PlatformFault:
        mFailing.at(static_cast<std::size_t>(inbound.service)) = true;
        return;
    case Step::Client:
        // Each registration is a client of its own, which has heard nothing yet; it takes the
        // place of any client registered before.
        clientGoes();
        mClient = true;
        mClientLate = inError() || anyCountedError();
        return;
    case Step::ClientNone:
        clientGoes();
        return;
    case Step::Prepared:
        if (running() && mPhase == Phase::Preparing) {
            answer(false);
        }
        return;
    case Step::Request:
        // The chart stores a request only while it runs; while it prepares for off it holds it.
        if (!running()) {
            return;
        }
        mClientRequest = inbound.state;
        mLastControllerRequest.reset();
        if (mPhase == Phase::Preparing) {
            int& held = mRemovalHeld ? mHeldAfterRemoval : mHeldRequests;
            held = std::min(held + 1, heldRequestsTold);
        } else if (!inError()) {
            mStep.requests.push_back(Relay{inbound.state, Promise::RelayedOneForOne});
        } else if (passesDuringError(inbound.state)) {
            mStep.requests.push_back(Relay{inbound.state, duringError()});
        }
        return;
    case Step::ControllerState:
        if (!running()) {
            return;
        }
        mLastNotified = inbound.state;
        if (mPhase == Phase::Preparing) {
            mHeldNotification = true;
        } else if (mClient && !inError()) {
            mStep.notifications.push_back(Relay{inbound.state, Promise::RelayedOneForOne});
        } else if (mClient && passesDuringError(inbound.state)) {
            mStep.notifications.push_back(Relay{inbound.state, duringError()});
        }
        return;
    default:
        return;
    }
}

// The end of the wait gives back what the chart held, each request and each notification judged
// against the last one: a state that passes during an error and is still the last passes, and a
// removal of the last error ends the error. taken: the module answered in the place of a client
// that went before it answered; a chart that then still waits is told from one that lost what it
// held only by what comes after, so what was held is judged as any answer's.
void PromiseChecker::answer(bool taken) {
    mPhase = Phase::Present;
    mAsked = false;
    mAnswerTaken = taken && anyCountedError();
    mStep.changed = true;
    // Each held request passes if the last one passes during an error; those held after the
    // last error's removal pass anyway, from NoErrorPresent, once the error ends at the answer.
    const bool passes = mClientRequest && passesDuringError(*mClientRequest);
    const int released = passes              ? mHeldRequests + mHeldAfterRemoval
                         : anyCountedError() ? 0
                                             : mHeldAfterRemoval;
    mStep.spareRequests += released;
    if (passes && released > 0) {
        mStep.requests.push_back(Relay{*mClientRequest, Promise::FilterDuringError});
        --mStep.spareRequests;
    }
    if (mHeldNotification && mClient && mLastNotified && passesDuringError(*mLastNotified)) {
        mStep.notifications.push_back(Relay{*mLastNotified, Promise::FilterDuringError});
    }
    clearHeldRequests();
    mHeldNotification = false;
}

PromiseChecker::Result PromiseChecker::followOutbound(const Outbound& call) {
    if (isControllerCall(call.kind)) {
        return followControllerCall(call);
    }
    if (isClientCall(call.kind)) {
        return followClientCall(call);
    }
    switch (call.kind) {
    case Kind::Confirm:
        switch (call.step) {
        case Step::Init:
            mInitialised = true;
            break;
        case Step::Register:
            mRegistered = true;
            startErrorOnReport();
            break;
        case Step::Connect:
            mConnected = true;
            break;
        case Step::Stop:
            mStopped = true;
            // A stopped chart holds nothing and waits for nothing.
            if (mPhase == Phase::Preparing) {
                endError();
            }
            break;
        case Step::Disconnect:
            mConnected = false;
            clientGoes();
            break;
        default:
            break;
        }
        return std::nullopt;
    case Kind::RemoveErrors:
        // A press that clears errors was taken by ErrorPresent: the chart waits for nothing.
        if (call.anyCode) {
            mAnswerTaken = false;
        }
        return std::nullopt;
    case Kind::Report:
        mCounted[static_cast<int>(call.set)] = call.holdsType(countedType);
        if (running() && mPhase == Phase::Preparing && !anyCountedError()) {
            mRemovalHeld = true;
        }
        startErrorOnReport();
        return std::nullopt;
    case Kind::Unread:
        return Broken{std::nullopt, "cannot read '" + call.text + "'"};
    default:
        return std::nullopt;
    }
}

// A call that reached the controller found the connector, and all but setErrorHandler its
// service too: a failure still armed for either was taken by a request before it, which the
// judgement of the call has settled.
PromiseChecker::Result PromiseChecker::followControllerCall(const Outbound& call) {
    Result result = judgeControllerCall(call);
    clearRequestFaults(call.kind != Kind::SetErrorHandler);
    return result;
}

PromiseChecker::Result PromiseChecker::judgeControllerCall(const Outbound& call) {
    const bool request = call.kind == Kind::RequestSystemState || call.kind == Kind::RequestEngineReboot;
    if (call.kind == Kind::RequestEngineReboot) {
        --mStep.rebootsAhead;
    }
    if (request && requestDroppable()) {
        if ((mOwed == Owed::EngineReboot && call.kind != Kind::RequestEngineReboot) ||
            (mOwed == Owed::Nothing && call.kind == Kind::RequestSystemState && unheardRebootDue())) {
            dropEngineReboot();
        }
        if (mOwed == Owed::Request && call.kind != Kind::RequestSystemState && requestDroppable()) {
            dropLastRequest();
        }
        // The relays the step owed before this call and did not make met the failures.
        while (requestDroppable() && !mStep.requests.empty() &&
               !call.is(Kind::RequestSystemState, mStep.requests.front().state)) {
            takeRequestFault();
            mLastControllerRequest = mStep.requests.front().state;
            mStep.requests.pop_front();
        }
        // The error's last request and a relay held until the answer ask for the same state, in an
        // order the calls do not show: with a failure still armed, the first of the two met it and
        // the call is the second.
        if (requestDroppable() && mOwed == Owed::Request && !mStep.requests.empty() &&
            call.is(Kind::RequestSystemState, mStep.requests.front().state) &&
            call.is(Kind::RequestSystemState, mClientRequest.value_or(SystemState::SystemStateSleep))) {
            dropLastRequest();
        }
    }
    if (mOwed == Owed::EngineReboot && call.kind != Kind::RequestEngineReboot) {
        return Broken{Promise::LeavingError,
                      "a call on the controller came between setErrorPresent(false) and "
                      "the engine reboot it owes"};
    }
    if (mOwed == Owed::Request && call.kind != Kind::RequestSystemState) {
        return Broken{Promise::LeavingError,
                      "a call on the controller came between the engine reboot and the "
                      "request for the client's last requested state"};
    }
    switch (call.kind) {
    case Kind::RequestEngineReboot:
        if (!inError()) {
            return Broken{Promise::LeavingError, "requestEngineReboot without an error"};
        }
        endError();
        mOwed = Owed::Request;
        return std::nullopt;
    case Kind::RequestSystemState:
        return followRequest(call);
    default:
        return std::nullopt;
    }
}

PromiseChecker::Result PromiseChecker::followClientCall(const Outbound& call) {
    if (mTellFirst) {
        mTellFirst = false;
        if (!call.is(Kind::SetErrorPresent, true)) {
            return Broken{Promise::FilterDuringError,
                          "after a reboot or shutdown request the error began with " + callText(call) +
                              " instead of setErrorPresent(true)"};
        }
    }
    switch (call.kind) {
    case Kind::PrepareForOff:
        return followPrepareForOff();
    case Kind::SetErrorPresent:
        return followErrorPresent(call.present);
    case Kind::NotifySystemState:
        return followNotification(call);
    default:
        return std::nullopt;
    }
}

PromiseChecker::Result PromiseChecker::followRequest(const Outbound& call) {
    const std::int32_t state = call.state;
    if (mOwed == Owed::Request) {
        mOwed = Owed::Nothing;
        mLastControllerRequest = state;
        const std::int32_t expected = mClientRequest.value_or(SystemState::SystemStateSleep);
        if (state != expected) {
            return Broken{Promise::LeavingError,
                          "requestSystemState(" + stateText(state) +
                              ") after the error instead of the client's last request " +
                              stateText(expected)};
        }
        return std::nullopt;
    }
    mLastControllerRequest = state;
    if (inError() && state == SystemState::SystemStateService) {
        return followServiceRequest();
    }
    if (inError() && !passesDuringError(state)) {
        return Broken{Promise::FilterDuringError,
                      "the controller received requestSystemState(" + stateText(state) + ") during an error"};
    }
    if (inError()) {
        mAnswerTaken = false; // what passed was judged by ErrorPresent
    }
    relayed(mStep.requests, call);
    return std::nullopt;
}

// The only SystemStateService of an error is the module's own: one, before its prepareForOff,
// and none after a reboot or shutdown request.
PromiseChecker::Result PromiseChecker::followServiceRequest() {
    const char* const text = "the controller received requestSystemState(SystemStateService) ";
    if (mAfterReboot) {
        return Broken{Promise::FilterDuringError,
                      std::string(text) + "in an error that began after a reboot or shutdown request"};
    }
    if (mServiceAsked) {
        return Broken{Promise::FilterDuringError, std::string(text) + "a second time in one error"};
    }
    if (mFromReport && mPrepareSent) {
        return Broken{Promise::FilterDuringError, std::string(text) + "after the error's prepareForOff"};
    }
    mServiceAsked = true;
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::followNotification(const Outbound& call) {
    const std::int32_t state = call.state;
    settleDroppedExit();
    // SystemStateSleep is the error's own, told when it begins.
    if (inError() && state != SystemState::SystemStateSleep && !passesDuringError(state)) {
        return Broken{Promise::FilterDuringError,
                      "the client heard system state " + stateText(state) + " during an error"};
    }
    if (inError() && passesDuringError(state)) {
        mAnswerTaken = false;
    }
    relayed(mStep.notifications, call);
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::followPrepareForOff() {
    if (mPhase == Phase::Preparing && mFromReport && !mAfterReboot && !mServiceAsked && !mPrepareSent &&
        requestDroppable()) {
        takeRequestFault();
        mServiceAsked = true;
        mLastControllerRequest = SystemState::SystemStateService;
    }
    const char* const broken = inError() && mPrepareSent   ? "a second prepareForOff in one error"
                               : inError() && mAfterReboot ? "a prepareForOff in an error that began "
                                                             "after a reboot or shutdown request"
                               : mPhase == Phase::Present  ? "a prepareForOff after the error was told"
                               : inError() && mFromReport && !mServiceAsked
                                   ? "a prepareForOff before the module's "
                                     "request for SystemStateService"
                                   : nullptr;
    if (broken != nullptr) {
        return Broken{Promise::FilterDuringError, broken};
    }
    if (!inError()) {
        startError(false);
    }
    mPrepareSent = true;
    mAsked = true;
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::followErrorPresent(bool present) {
    if (mHeard == present) {
        return Broken{Promise::LeavingError, "setErrorPresent(" + flag(present) + ") twice in a row"};
    }
    // Only a client that registered during an error may hear of its end first.
    if (!mHeard && !present && !mClientLate) {
        return Broken{Promise::LeavingError, "setErrorPresent(false) to a client that heard no true before"};
    }
    mHeard = present;
    mClientLate = false;
    mStep.changed = true;
    if (!present) {
        mOwed = Owed::EngineReboot;
        return std::nullopt;
    }
    if (!inError()) {
        startError(false);
    }
    if (mPhase == Phase::Preparing) {
        answer(false);
    }
    mAnswerTaken = false;
    return std::nullopt;
}

// A relayed state settles the first one owed, if it is that one; otherwise it is out of place.
void PromiseChecker::relayed(std::deque<Relay>& owed, const Outbound& call) {
    while (call.kind == Kind::RequestSystemState && !owed.empty() && owed.front().state != call.state &&
           requestDroppable()) {
        takeRequestFault();
        owed.pop_front();
    }
    if (!owed.empty() && owed.front().state == call.state) {
        owed.pop_front();
        return;
    }
    if (!mStep.unowed.empty()) {
        return;
    }
    mStep.unowed = callText(call) +
                   (owed.empty() ? " that no call of the step asked for"
                                 : " where " + relayText(call.kind, owed.front().state) + " was owed first");
    mStep.unowedPromise = inError() ? Promise::FilterDuringError : Promise::RelayedOneForOne;
}

// During an error, a state that should pass and does not is a chart still waiting, if the
// module had to answer for a client that could not.
Promise PromiseChecker::duringError() const {
    return mAnswerTaken ? Promise::NoWaitWithoutQuestion : Promise::FilterDuringError;
}

// The module refuses every step out of the host's order, save a connect after a disconnect.
bool PromiseChecker::inOrder(Step step) const {
    switch (step) {
    case Step::Init:
        return !mInitialised;
    case Step::Register:
        return mInitialised && !mRegistered;
    case Step::Connect:
        return mRegistered && !mConnected;
    case Step::Stop:
        // A stop leaves the module connected, so a disconnect may follow it; a disconnect without
        // a stop is in order too.
        return mConnected && !mStopped;
    case Step::Disconnect:
        return mConnected;
    default:
        return false;
    }
}

PromiseChecker::Result PromiseChecker::checkLifecycle(const RunStep& step) const {
    const Step kind = step.inbound.kind;
    const bool undone = isLifecycle(kind) && inOrder(kind) && faultMet(kind).has_value();
    std::size_t own = 0;
    for (const Outbound& call : step.outbound) {
        if (undone && (call.kind == Kind::SetErrorHandler || call.kind == Kind::Subscribe ||
                       call.kind == Kind::SetClient)) {
            return Broken{Promise::ExactlyOnce, "a step that the platform left undone made " +
                                                    callText(call) + ", which cannot be withdrawn"};
        }
        if (call.kind != Kind::Confirm) {
            continue;
        }
        if (call.step != kind) {
            return Broken{Promise::ExactlyOnce, "a confirmation of another lifecycle step"};
        }
        ++own;
    }
    if (!isLifecycle(kind)) {
        return std::nullopt;
    }
    const std::size_t expected = inOrder(kind) && !undone ? 1 : 0;
    if (own != expected) {
        return Broken{Promise::ExactlyOnce, std::to_string(own) + " confirmations of the step where " +
                                                std::to_string(expected) + " belongs"};
    }
    return std::nullopt;
}

// Each raise and clear writes the first set once while the module holds it, and nothing
// otherwise; each device state reaches the registered client once, and nobody without one: in
// the order the calls into the module were made.
PromiseChecker::Result PromiseChecker::checkEffects(const RunStep& step) const {
    std::vector<const Inbound*> made{&step.inbound};
    for (const NestedInbound& nested : step.nested) {
        made.push_back(&nested.inbound);
    }
    std::vector<Outbound> raised;
    std::vector<Outbound> cleared;
    std::vector<Outbound> told;
    for (const Inbound* inbound : made) {
        const std::string code = std::to_string(inbound->code);
        if ((inbound->kind == Step::Raise || inbound->kind == Step::ControllerRaise) && mConnected) {
            raised.push_back(calls::call::addError(ErrorSet::Primary, countedType, code, controllerMri));
        } else if (inbound->kind == Step::Clear && mConnected) {
            cleared.push_back(calls::call::removeErrors(ErrorSet::Primary, countedType, code));
        } else if (inbound->kind == Step::ControllerDevice && mClient) {
            told.push_back(calls::call::notifyDeviceState(inbound->first, inbound->second));
        }
    }
    std::vector<Outbound> added;
    std::vector<Outbound> removed;
    std::vector<Outbound> heard;
    for (const Outbound& call : step.outbound) {
        if (call.kind == Kind::AddError) {
            added.push_back(call);
        } else if (call.kind == Kind::RemoveErrors && !call.anyCode) {
            removed.push_back(call);
        } else if (call.kind == Kind::NotifyDeviceState) {
            heard.push_back(call);
        }
    }
    if (!mConnected && (!added.empty() || !removed.empty())) {
        return Broken{Promise::ExactlyOnce,
                      "a controller error was written while the module held no error set"};
    }
    if (added != raised) {
        return Broken{Promise::ExactlyOnce,
                      "the controller errors raised were not added to the first set once each, in order"};
    }
    if (removed != cleared) {
        return Broken{
            Promise::ExactlyOnce,
            "the controller errors cleared were not removed from the first set once each, in order"};
    }
    if (heard != told) {
        return Broken{Promise::ExactlyOnce,
                      mClient ? "the device states did not reach the client once each, in order"
                              : "a device state reached a client while none was registered"};
    }
    return std::nullopt;
}

// phase as it stood before the step. A press is answered in its own step or never: an answer in
// any other step is one that was held back.
PromiseChecker::Result PromiseChecker::checkSoftswitch(const RunStep& step, Phase phase) const {
    const std::size_t unconsumed = countOf(step, Kind::SoftswitchUnconsumed);
    const Clearing cleared = clearingsOf(step);
    const bool nestedPress =
        std::any_of(step.nested.begin(), step.nested.end(),
                    [](const NestedInbound& call) { return call.inbound.kind == Step::Softswitch; });
    if (step.inbound.kind != Step::Softswitch && !nestedPress) {
        if (unconsumed > 0 || !cleared.empty()) {
            return Broken{Promise::Softswitch, "a press was answered in a step without one"};
        }
        return std::nullopt;
    }
    // A press from inside the module's calls meets the chart where its task finds it, which the
    // step's calls do not show.
    if (nestedPress) {
        return std::nullopt;
    }
    if (unconsumed > 0 && !cleared.empty()) {
        return Broken{Promise::Softswitch, "one press was both handed back and cleared errors"};
    }
    if (!running()) {
        return std::nullopt;
    }
    if (phase == Phase::Preparing && handles("PrepareForOff", "EvSoftswitchPressed", Handling::Discards)) {
        if (unconsumed > 0 || !cleared.empty()) {
            return Broken{Promise::Softswitch,
                          "a press while a prepareForOff waited for its answer was answered"};
        }
        return std::nullopt;
    }
    if (phase == Phase::Present) {
        const Clearing all{{{ErrorSet::Primary, countedType}, 1},
                           {{ErrorSet::Primary, clearedType}, 1},
                           {{ErrorSet::Secondary, countedType}, 1},
                           {{ErrorSet::Secondary, clearedType}, 1}};
        if (mAnswerTaken && mConnected && unconsumed == 0 && cleared.empty()) {
            return Broken{Promise::NoWaitWithoutQuestion,
                          "a press during an error was dropped: the chart still waits for an answer "
                          "from a client that was not asked"};
        }
        if (unconsumed > 0 || (mConnected && cleared != all)) {
            return Broken{Promise::Softswitch,
                          "a press during an error did not clear types 2 and 3 from both sets once each"};
        }
        return std::nullopt;
    }
    if (!cleared.empty() || (mClient && unconsumed != 1)) {
        return Broken{Promise::Softswitch, "a press without an error gave " + std::to_string(unconsumed) +
                                               " softswitchUnconsumed and " + std::to_string(cleared.size()) +
                                               " clearings"};
    }
    return std::nullopt;
}

// What the step's calls into the module owed came, in order. In a step that neither began,
// answered nor ended an error every relayed state is one of them; in one that did, the chart's
// own calls and what it gave back stand beside them.
PromiseChecker::Result PromiseChecker::checkRelays() const {
    if (!mStep.changed && !mStep.unowed.empty()) {
        return Broken{mStep.unowedPromise, mStep.unowed};
    }
    if (!mStep.requests.empty()) {
        const Relay& owed = mStep.requests.front();
        return Broken{owed.promise,
                      relayText(Kind::RequestSystemState, owed.state) + " did not reach the controller"};
    }
    if (!mStep.notifications.empty()) {
        const Relay& owed = mStep.notifications.front();
        return Broken{owed.promise,
                      relayText(Kind::NotifySystemState, owed.state) + " did not reach the client"};
    }
    return std::nullopt;
}

// An error that a set's report began: after a reboot or shutdown request it tells the client
// first, otherwise it asks for SystemStateService and prepares the client for off.
PromiseChecker::Result PromiseChecker::checkErrorBegun() const {
    if (!mStep.begun) {
        return std::nullopt;
    }
    if (mTellFirst) {
        return Broken{
            Promise::FilterDuringError,
            "after a reboot or shutdown request the error did not begin with setErrorPresent(true)"};
    }
    if (mAfterReboot) {
        return std::nullopt;
    }
    if (!mServiceAsked) {
        return Broken{Promise::FilterDuringError,
                      "the error began without the module's request for SystemStateService"};
    }
    if (mStep.clientAtBegin && !mPrepareSent) {
        return Broken{Promise::FilterDuringError, "the error began without a prepareForOff to the client"};
    }
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::checkAtRest() const {
    if (mOwed == Owed::EngineReboot) {
        return Broken{Promise::LeavingError,
                      "setErrorPresent(false) without the engine reboot that follows it"};
    }
    if (mOwed == Owed::Request) {
        return Broken{Promise::LeavingError,
                      "requestEngineReboot without the request for the client's last requested state"};
    }
    if (running() && mPhase == Phase::Present && mFromReport && !anyCountedError()) {
        if (mAnswerTaken) {
            return Broken{Promise::NoWaitWithoutQuestion,
                          "the error sets hold no error of type 2 and the error goes on: the chart still "
                          "waits for an answer from a client that was not asked"};
        }
        return Broken{Promise::LeavingError, "the error sets hold no error of type 2 and the error goes on"};
    }
    const bool told = mHeard.value_or(false);
    if (running() && mConnected && mClient && !mClientLate && !mAsked && told != anyCountedError()) {
        return Broken{Promise::TruthAtRest, std::string("the client was last told ") +
                                                (told ? "an error is present" : "no error is present") +
                                                " while the error sets hold " +
                                                (anyCountedError() ? "one of type 2" : "none of type 2")};
    }
    if (running() && mClientRequest && !inError() && !anyCountedError() &&
        mLastControllerRequest != mClientRequest) {
        return Broken{
            Promise::RequestsHonoured,
            "the client asked for " + stateText(*mClientRequest) + " and the controller's last request is " +
                (mLastControllerRequest ? stateText(*mLastControllerRequest) : std::string("none"))};
    }
    return std::nullopt;
}

// The registered client goes, or is replaced. If it was asked to prepare for off and had not
// answered, nobody can answer now: the module answers in its place, and what the chart held
// for the client is owed to nobody.
void PromiseChecker::clientGoes() {
    const bool asked = mAsked;
    mAsked = false;
    mClient = false;
    mHeard.reset();
    mClientLate = false;
    if (asked && running() && mPhase == Phase::Preparing) {
        answer(true);
    }
}

// fromReport: a set's report began it, as every error of the module's own begins; a log shows
// only what the chart does about it.
void PromiseChecker::startError(bool fromReport) {
    mPhase = Phase::Preparing;
    mFromReport = fromReport;
    mAfterReboot = fromReport && mClientRequest && skipsPrepareForOff(*mClientRequest);
    mAsked = false;
    mAnswerTaken = false;
    mServiceAsked = false;
    mPrepareSent = false;
    clearHeldRequests();
    mHeldNotification = false;
    mStep.changed = true;
    mStep.begun = fromReport;
    mStep.clientAtBegin = mClient;
    if (mAfterReboot) {
        mPhase = Phase::Present;
        mTellFirst = mClient;
    }
}

void PromiseChecker::endError() {
    mPhase = Phase::None;
    mAsked = false;
    mAnswerTaken = false;
    mFromReport = false;
    mAfterReboot = false;
    mServiceAsked = false;
    mPrepareSent = false;
    mTellFirst = false;
    clearHeldRequests();
    mHeldNotification = false;
    mStep.changed = true;
    mStep.begun = false;
}

// A counted error that a set reports to the running module starts an error, whether or not
// anyone hears of it.
void PromiseChecker::startErrorOnReport() {
    if (running() && anyCountedError() && !inError()) {
        startError(true);
    }
}

// A register needs the connector; a connect opens the error service and both its sets, then
// asks for the connector and its controller-state service (the order of calls::Service), and
// stops at the first that answers with nothing.
std::optional<calls::Service> PromiseChecker::faultMet(Step step) const {
    using calls::Service;
    if (step == Step::Register) {
        return mFailing.at(static_cast<std::size_t>(Service::Connector)) ? std::optional(Service::Connector)
                                                                         : std::nullopt;
    }
    if (step != Step::Connect) {
        return std::nullopt;
    }
    for (std::size_t service = 0; service < mFailing.size(); ++service) {
        if (mFailing.at(service)) {
            return static_cast<Service>(service);
        }
    }
    return std::nullopt;
}

// Each request to the controller asks for the connector, then for its service: the first request
// after either is armed to fail is dropped, one request for each failure.
bool PromiseChecker::requestDroppable() const {
    return mFailing.at(static_cast<std::size_t>(calls::Service::Connector)) ||
           mFailing.at(static_cast<std::size_t>(calls::Service::ControllerState));
}

void PromiseChecker::takeRequestFault() {
    auto& connector = mFailing.at(static_cast<std::size_t>(calls::Service::Connector));
    if (connector) {
        connector = false;
        return;
    }
    mFailing.at(static_cast<std::size_t>(calls::Service::ControllerState)) = false;
}

void PromiseChecker::clearRequestFaults(bool service) {
    mFailing.at(static_cast<std::size_t>(calls::Service::Connector)) = false;
    if (service) {
        mFailing.at(static_cast<std::size_t>(calls::Service::ControllerState)) = false;
    }
}

// A dropped request is taken as made: what follows is judged as after it.
void PromiseChecker::dropEngineReboot() {
    takeRequestFault();
    endError();
    mOwed = Owed::Request;
}

void PromiseChecker::dropLastRequest() {
    takeRequestFault();
    mOwed = Owed::Nothing;
    mLastControllerRequest = mClientRequest.value_or(SystemState::SystemStateSleep);
}

// The error's exit tells the client its last state after the engine reboot and the last request:
// where a failure was armed for them and they did not come, they were dropped before it.
void PromiseChecker::settleDroppedExit() {
    if (mOwed == Owed::EngineReboot && requestDroppable()) {
        dropEngineReboot();
    }
    if (mOwed == Owed::Request && requestDroppable()) {
        dropLastRequest();
    }
}

// At the end of the step, the requests it owed and did not make, while a failure of the
// connector or its service was armed: one dropped for each such failure.
void PromiseChecker::settleDroppedRequests() {
    while (requestDroppable()) {
        if (mOwed == Owed::EngineReboot || (mOwed == Owed::Nothing && unheardRebootDue())) {
            dropEngineReboot();
        } else if (mOwed == Owed::Request) {
            dropLastRequest();
        } else if (mStep.begun && !mAfterReboot && !mServiceAsked) {
            takeRequestFault();
            mServiceAsked = true;
            mLastControllerRequest = SystemState::SystemStateService;
        } else if (!mStep.requests.empty()) {
            takeRequestFault();
            mLastControllerRequest = mStep.requests.front().state;
            mStep.requests.pop_front();
        } else if (mStep.spareRequests > 0) {
            takeRequestFault();
            --mStep.spareRequests;
        } else {
            return;
        }
    }
}

// An error told that the stop ends, or that a set's report began and no set holds any more, whose
// end no client hears and whose engine reboot the step does not make later: its reboot is due
// unseen, and a failure armed may have dropped it. A registered client hears
// setErrorPresent(false) first, which owes the reboot in its place.
bool PromiseChecker::unheardRebootDue() const {
    return !mClient && mStep.rebootsAhead == 0 && mPhase == Phase::Present &&
           (mStopped || (running() && mFromReport && !anyCountedError()));
}

void PromiseChecker::clearHeldRequests() {
    mHeldRequests = 0;
    mHeldAfterRemoval = 0;
    mRemovalHeld = false;
}

// One set is enough: an error cleared from the primary set still counts while the secondary set
// holds one.
bool PromiseChecker::anyCountedError() const {
    return mCounted[0] || mCounted[1];
}

} // namespace tarn::promises
