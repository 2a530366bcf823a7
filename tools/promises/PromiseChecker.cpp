#include "PromiseChecker.h"

#include "ChartRules.h"

#include <dalt_mirel_enums.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <algorithm>
#include <map>
#include <utility>

namespace tarn::promises {

namespace {

using dvcprx::dalt_mirel::SystemState;
using Kind = Outbound::Kind;
using Step = Inbound::Kind;
using Clearing = std::map<std::pair<ErrorSet, std::int32_t>, int>;

constexpr std::int32_t countedType = 2;
constexpr std::int32_t clearedType = 3;
const char* const controllerMri = "/controller";

bool isOneOf(std::int32_t state, std::initializer_list<SystemState> states) {
    return std::find(states.begin(), states.end(), static_cast<SystemState>(state)) != states.end();
}

bool isLifecycle(Step step) {
    return step == Step::Init || step == Step::Register || step == Step::Connect || step == Step::Stop ||
           step == Step::Disconnect;
}

bool isControllerCall(Kind kind) {
    return kind == Kind::SetErrorHandler || kind == Kind::SetClient || kind == Kind::RequestSystemState ||
           kind == Kind::RequestEngineReboot;
}

std::string stateText(std::int32_t state) {
    return dvcprx::dalt_mirel::systemStateText(static_cast<SystemState>(state));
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
        if (call.kind == Kind::RemoveErrors && call.anyCode) {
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
    }
    return "?";
}

std::string describe(const Breach& breach) {
    const std::string where = "step " + std::to_string(breach.step + 1) + ", " + breach.command + ": ";
    if (!breach.promise) {
        return where + breach.detail;
    }
    return "promise " + std::to_string(static_cast<int>(*breach.promise)) + " (" +
           promiseName(*breach.promise) + ") broken after " + where + breach.detail;
}

std::optional<Breach> PromiseChecker::check(const RunStep& step) {
    if (mBreach) {
        return mBreach;
    }
    if (const Result broken = follow(step)) {
        mBreach = Breach{broken->promise, mSteps, step.line, step.command, broken->detail};
    }
    ++mSteps;
    return mBreach;
}

std::string PromiseChecker::stateKey() const {
    std::string key;
    for (const bool value :
         {mInitialised, mRegistered, mConnected, mStopped, mClient, mClientLate, mWaiting, mErrorSpan,
          mCounted[0], mCounted[1], mHeard.has_value(), mHeard.value_or(false)}) {
        key += value ? '1' : '0';
    }
    key += ' ' + (mClientRequest ? std::to_string(*mClientRequest) : "-");
    key += ' ' + (mLastControllerRequest ? std::to_string(*mLastControllerRequest) : "-");
    key += ' ' + std::to_string(static_cast<int>(mOwed));
    return key;
}

// What the step's calls must be as a whole, judged by the state before it; then what its inbound
// call and each of its calls, in order, change; then what must hold at rest.
PromiseChecker::Result PromiseChecker::follow(const RunStep& step) {
    if (Result broken = checkLifecycle(step)) {
        return broken;
    }
    if (Result broken = checkEffects(step)) {
        return broken;
    }
    if (Result broken = checkSoftswitch(step, mErrorSpan, mWaiting)) {
        return broken;
    }
    followInbound(step.inbound);
    for (const Outbound& call : step.outbound) {
        if (Result broken = followOutbound(call)) {
            return broken;
        }
    }
    return checkAtRest();
}

void PromiseChecker::followInbound(const Inbound& inbound) {
    switch (inbound.kind) {
    case Step::Client:
        // Each registration is a client of its own, which has heard nothing yet; the one it
        // replaces owes no answer any more, as the module answers in its place.
        mClient = true;
        mHeard.reset();
        mClientLate = mErrorSpan || anyCountedError();
        mWaiting = false;
        break;
    case Step::ClientNone:
        mClient = false;
        mHeard.reset();
        mClientLate = false;
        mWaiting = false;
        break;
    case Step::Prepared:
        mWaiting = false;
        break;
    case Step::Request:
        // The chart stores a request only while it runs.
        if (running()) {
            mClientRequest = inbound.state;
            mLastControllerRequest.reset();
        }
        break;
    default:
        break;
    }
}

PromiseChecker::Result PromiseChecker::followOutbound(const Outbound& call) {
    if (isControllerCall(call.kind)) {
        return followControllerCall(call);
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
            break;
        case Step::Disconnect:
            mConnected = false;
            mClient = false;
            mHeard.reset();
            mClientLate = false;
            mWaiting = false;
            break;
        default:
            break;
        }
        return std::nullopt;
    case Kind::PrepareForOff:
        mWaiting = true;
        mErrorSpan = true;
        return std::nullopt;
    case Kind::SetErrorPresent:
        return followErrorPresent(call.present);
    case Kind::NotifySystemState:
        if (mErrorSpan && !isOneOf(call.state, {SystemState::SystemStateSleep, SystemState::SystemStateReboot,
                                                SystemState::SystemStateShutdown})) {
            return Broken{Promise::FilterDuringError,
                          "the client heard system state " + stateText(call.state) + " during an error"};
        }
        return std::nullopt;
    case Kind::Report:
        mCounted[static_cast<int>(call.set)] = call.holdsType(countedType);
        startErrorOnReport();
        return std::nullopt;
    case Kind::Unread:
        return Broken{std::nullopt, "cannot read '" + call.text + "'"};
    default:
        return std::nullopt;
    }
}

PromiseChecker::Result PromiseChecker::followControllerCall(const Outbound& call) {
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
        if (!mErrorSpan) {
            return Broken{Promise::LeavingError, "requestEngineReboot without an error"};
        }
        mErrorSpan = false;
        mOwed = Owed::Request;
        return std::nullopt;
    case Kind::RequestSystemState:
        return followRequest(call.state);
    default:
        return std::nullopt;
    }
}

PromiseChecker::Result PromiseChecker::followRequest(std::int32_t state) {
    if (mOwed == Owed::Request) {
        mOwed = Owed::Nothing;
        const std::int32_t expected = mClientRequest.value_or(SystemState::SystemStateSleep);
        if (state != expected) {
            return Broken{Promise::LeavingError,
                          "requestSystemState(" + stateText(state) +
                              ") after the error instead of the client's last request " +
                              stateText(expected)};
        }
    } else if (mErrorSpan && !isOneOf(state, {SystemState::SystemStateService, SystemState::SystemStateReboot,
                                              SystemState::SystemStateShutdown})) {
        return Broken{Promise::FilterDuringError,
                      "the controller received requestSystemState(" + stateText(state) + ") during an error"};
    }
    mLastControllerRequest = state;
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
    if (present) {
        mErrorSpan = true;
    } else {
        mOwed = Owed::EngineReboot;
    }
    return std::nullopt;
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
        return mConnected && !mStopped;
    case Step::Disconnect:
        return mConnected;
    default:
        return false;
    }
}

PromiseChecker::Result PromiseChecker::checkLifecycle(const RunStep& step) const {
    const Step kind = step.inbound.kind;
    std::size_t own = 0;
    for (const Outbound& call : step.outbound) {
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
    const std::size_t expected = inOrder(kind) ? 1 : 0;
    if (own != expected) {
        return Broken{Promise::ExactlyOnce, std::to_string(own) + " confirmations of the step where " +
                                                std::to_string(expected) + " belongs"};
    }
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::checkEffects(const RunStep& step) const {
    const Inbound& inbound = step.inbound;
    const std::string code = std::to_string(inbound.code);
    switch (inbound.kind) {
    case Step::Raise:
    case Step::ControllerRaise: {
        if (!mConnected) {
            return std::nullopt;
        }
        const auto raised =
            std::count_if(step.outbound.begin(), step.outbound.end(), [&code](const Outbound& c) {
                return c.kind == Kind::AddError && c.set == ErrorSet::Primary && c.type == countedType &&
                       c.code == code && c.mri == controllerMri;
            });
        if (raised != 1 || countOf(step, Kind::AddError) != 1) {
            return Broken{Promise::ExactlyOnce,
                          "the controller error " + code + " was not raised exactly once"};
        }
        return std::nullopt;
    }
    case Step::Clear: {
        if (!mConnected) {
            return std::nullopt;
        }
        const auto cleared =
            std::count_if(step.outbound.begin(), step.outbound.end(), [&code](const Outbound& c) {
                return c.kind == Kind::RemoveErrors && c.set == ErrorSet::Primary && c.type == countedType &&
                       !c.anyCode && c.code == code;
            });
        if (cleared != 1 || countOf(step, Kind::RemoveErrors) != 1) {
            return Broken{Promise::ExactlyOnce,
                          "the controller error " + code + " was not cleared exactly once"};
        }
        return std::nullopt;
    }
    case Step::ControllerDevice: {
        if (!mConnected || !mClient) {
            return std::nullopt;
        }
        const auto told =
            std::count_if(step.outbound.begin(), step.outbound.end(), [&inbound](const Outbound& c) {
                return c.kind == Kind::NotifyDeviceState && c.first == inbound.first &&
                       c.second == inbound.second;
            });
        if (told != 1 || countOf(step, Kind::NotifyDeviceState) != 1) {
            return Broken{Promise::ExactlyOnce, "the device state did not reach the client exactly once"};
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// errorSpan and waiting as they stood before the step. A press is answered in its own step or
// never: an answer in any other step is one that was held back.
PromiseChecker::Result PromiseChecker::checkSoftswitch(const RunStep& step, bool errorSpan,
                                                       bool waiting) const {
    const std::size_t unconsumed = countOf(step, Kind::SoftswitchUnconsumed);
    const Clearing cleared = clearingsOf(step);
    if (step.inbound.kind != Step::Softswitch) {
        if (unconsumed > 0 || !cleared.empty()) {
            return Broken{Promise::Softswitch, "a press was answered in a step without one"};
        }
        return std::nullopt;
    }
    if (unconsumed > 0 && !cleared.empty()) {
        return Broken{Promise::Softswitch, "one press was both handed back and cleared errors"};
    }
    if (!running()) {
        return std::nullopt;
    }
    if (waiting && handles("PrepareForOff", "EvSoftswitchPressed", Handling::Discards)) {
        if (unconsumed > 0 || !cleared.empty()) {
            return Broken{Promise::Softswitch,
                          "a press while a prepareForOff waited for its answer was answered"};
        }
        return std::nullopt;
    }
    if (errorSpan) {
        const Clearing all{{{ErrorSet::Primary, countedType}, 1},
                           {{ErrorSet::Primary, clearedType}, 1},
                           {{ErrorSet::Secondary, countedType}, 1},
                           {{ErrorSet::Secondary, clearedType}, 1}};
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

PromiseChecker::Result PromiseChecker::checkAtRest() const {
    if (mOwed == Owed::EngineReboot) {
        return Broken{Promise::LeavingError,
                      "setErrorPresent(false) without the engine reboot that follows it"};
    }
    if (mOwed == Owed::Request) {
        return Broken{Promise::LeavingError,
                      "requestEngineReboot without the request for the client's last requested state"};
    }
    const bool told = mHeard.value_or(false);
    if (running() && mConnected && mClient && !mClientLate && !mWaiting && told != anyCountedError()) {
        return Broken{Promise::TruthAtRest, std::string("the client was last told ") +
                                                (told ? "an error is present" : "no error is present") +
                                                " while the error sets hold " +
                                                (anyCountedError() ? "one of type 2" : "none of type 2")};
    }
    if (running() && mClientRequest && !mErrorSpan && !anyCountedError() &&
        mLastControllerRequest != mClientRequest) {
        return Broken{
            Promise::RequestsHonoured,
            "the client asked for " + stateText(*mClientRequest) + " and the controller's last request is " +
                (mLastControllerRequest ? stateText(*mLastControllerRequest) : std::string("none"))};
    }
    return std::nullopt;
}

// A counted error that a set reports to the running module starts an error, whether or not
// anyone hears of it.
void PromiseChecker::startErrorOnReport() {
    if (running() && anyCountedError()) {
        mErrorSpan = true;
    }
}

bool PromiseChecker::anyCountedError() const {
    return mCounted[0] || mCounted[1];
}

} // namespace tarn::promises
