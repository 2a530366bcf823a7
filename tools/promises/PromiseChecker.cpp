#include "PromiseChecker.h"

#include <dalt_mirel_enums.h>
#include <tarn/dvcprx/dalt_mirel/SystemState.h>

#include <algorithm>
#include <set>
#include <utility>

namespace tarn::promises {

namespace {

using dvcprx::dalt_mirel::SystemState;
using Kind = Outbound::Kind;
using Step = Inbound::Kind;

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

std::string stateText(std::int32_t state) {
    return dvcprx::dalt_mirel::systemStateText(static_cast<SystemState>(state));
}

std::size_t countOf(const RunStep& step, Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(step.outbound.begin(), step.outbound.end(),
                      [kind](const Outbound& call) { return call.kind == kind; }));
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
    return "promise " + std::to_string(static_cast<int>(breach.promise)) + " (" +
           promiseName(breach.promise) + ") broken after step " + std::to_string(breach.step + 1) + ", " +
           breach.command + ": " + breach.detail;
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

// What the step's calls must be as a whole, judged by the state before it; then what its inbound
// call and each of its calls, in order, change; then what must hold at rest.
PromiseChecker::Result PromiseChecker::follow(const RunStep& step) {
    const bool errorTold = mErrorTold;
    const bool preparing = mPreparing || (mErrorPhase && !mErrorTold);
    if (Result broken = checkLifecycle(step)) {
        return broken;
    }
    if (Result broken = checkEffects(step)) {
        return broken;
    }
    if (step.inbound.kind == Step::Softswitch) {
        if (Result broken = checkSoftswitch(step, errorTold, preparing)) {
            return broken;
        }
    }
    const Inbound& inbound = step.inbound;
    switch (inbound.kind) {
    case Step::Client:
        if (mRegistered && !mClient) {
            mClient = true;
            mClientMissedError = anyCountedError() || mErrorPhase;
        }
        break;
    case Step::ClientNone:
        mClient = false;
        break;
    case Step::Prepared:
        mPreparing = false;
        break;
    case Step::Request:
        // The chart stores a request only while it runs.
        if (mRegistered && !mStopped) {
            mClientRequest = inbound.state;
            mLastControllerRequest.reset();
        }
        break;
    default:
        break;
    }
    for (const Outbound& call : step.outbound) {
        if (Result broken = followOutbound(call)) {
            return broken;
        }
    }
    return checkAtRest();
}

PromiseChecker::Result PromiseChecker::followOutbound(const Outbound& call) {
    switch (call.kind) {
    case Kind::Confirm:
        switch (call.step) {
        case Step::Init:
            mInitialised = true;
            break;
        case Step::Register:
            mRegistered = true;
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
            break;
        default:
            break;
        }
        return std::nullopt;
    case Kind::ControllerCall:
        if (mAfterFalse > 0) {
            return Broken{Promise::LeavingError,
                          "a call on the controller came between setErrorPresent(false) and "
                          "the engine reboot and request it owes"};
        }
        return std::nullopt;
    case Kind::RequestEngineReboot:
        if (mAfterFalse == 1) {
            return Broken{Promise::LeavingError,
                          "a second requestEngineReboot instead of the request for the "
                          "client's last requested state"};
        }
        mAfterFalse = mAfterFalse == 2 ? 1 : mAfterFalse;
        return std::nullopt;
    case Kind::RequestSystemState:
        return followRequest(call.state);
    case Kind::PrepareForOff:
        mClientMissedError = false;
        mPreparing = true;
        mErrorPhase = true;
        return std::nullopt;
    case Kind::SetErrorPresent:
        if (call.present == mErrorTold) {
            return Broken{Promise::LeavingError, std::string("setErrorPresent(") +
                                                     (call.present ? "true" : "false") + ") twice in a row"};
        }
        mClientMissedError = false;
        mErrorTold = call.present;
        mErrorPhase = call.present;
        mAfterFalse = call.present ? 0 : 2;
        return std::nullopt;
    case Kind::NotifySystemState:
        if (mErrorPhase &&
            !isOneOf(call.state, {SystemState::SystemStateSleep, SystemState::SystemStateReboot,
                                  SystemState::SystemStateShutdown})) {
            return Broken{Promise::FilterDuringError,
                          "the client heard system state " + stateText(call.state) + " during an error"};
        }
        return std::nullopt;
    case Kind::Report:
        mCounted[static_cast<int>(call.set)] =
            std::find(call.types.begin(), call.types.end(), countedType) != call.types.end();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

PromiseChecker::Result PromiseChecker::followRequest(std::int32_t state) {
    if (mAfterFalse == 2) {
        return Broken{Promise::LeavingError,
                      "requestSystemState(" + stateText(state) + ") before requestEngineReboot"};
    }
    if (mAfterFalse == 1) {
        mAfterFalse = 0;
        const std::int32_t expected = mClientRequest.value_or(SystemState::SystemStateSleep);
        if (state != expected) {
            return Broken{Promise::LeavingError,
                          "requestSystemState(" + stateText(state) +
                              ") after the error instead of the client's last request " +
                              stateText(expected)};
        }
    }
    if (mErrorPhase && !isOneOf(state, {SystemState::SystemStateService, SystemState::SystemStateReboot,
                                        SystemState::SystemStateShutdown})) {
        return Broken{Promise::FilterDuringError,
                      "the controller received requestSystemState(" + stateText(state) + ") during an error"};
    }
    mLastControllerRequest = state;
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

// errorTold and preparing as they stood before the press.
PromiseChecker::Result PromiseChecker::checkSoftswitch(const RunStep& step, bool errorTold,
                                                       bool preparing) const {
    const std::size_t unconsumed = countOf(step, Kind::SoftswitchUnconsumed);
    std::set<std::pair<ErrorSet, std::int32_t>> cleared;
    for (const Outbound& call : step.outbound) {
        if (call.kind == Kind::RemoveErrors && call.anyCode) {
            cleared.emplace(call.set, call.type);
        }
    }
    if (unconsumed > 0 && !cleared.empty()) {
        return Broken{Promise::Softswitch, "one press was both handed back and cleared errors"};
    }
    if (!mRegistered || mStopped) {
        return std::nullopt;
    }
    if (errorTold) {
        const std::set<std::pair<ErrorSet, std::int32_t>> all{{ErrorSet::Primary, countedType},
                                                              {ErrorSet::Primary, clearedType},
                                                              {ErrorSet::Secondary, countedType},
                                                              {ErrorSet::Secondary, clearedType}};
        if (mConnected && (cleared != all || unconsumed != 0)) {
            return Broken{Promise::Softswitch,
                          "a press during an error did not clear types 2 and 3 from both sets"};
        }
        return std::nullopt;
    }
    // While the client prepares for off a press is dropped.
    if (preparing || !mClient || mClientMissedError) {
        return std::nullopt;
    }
    if (unconsumed != 1 || !cleared.empty()) {
        return Broken{Promise::Softswitch, "a press without an error gave " + std::to_string(unconsumed) +
                                               " softswitchUnconsumed"};
    }
    return std::nullopt;
}

PromiseChecker::Result PromiseChecker::checkAtRest() const {
    if (mAfterFalse > 0) {
        return Broken{Promise::LeavingError,
                      "setErrorPresent(false) without the engine reboot and request that follow it"};
    }
    if (mRegistered && mConnected && !mStopped && mClient && !mClientMissedError && !mPreparing &&
        mErrorTold != anyCountedError()) {
        return Broken{Promise::TruthAtRest, std::string("the client was last told ") +
                                                (mErrorTold ? "an error is present" : "no error is present") +
                                                " while the error sets hold " +
                                                (anyCountedError() ? "one of type 2" : "none of type 2")};
    }
    if (mRegistered && !mStopped && mClientRequest && !mErrorPhase && !anyCountedError() &&
        mLastControllerRequest != mClientRequest) {
        return Broken{
            Promise::RequestsHonoured,
            "the client asked for " + stateText(*mClientRequest) + " and the controller's last request is " +
                (mLastControllerRequest ? stateText(*mLastControllerRequest) : std::string("none"))};
    }
    return std::nullopt;
}

bool PromiseChecker::anyCountedError() const {
    return mCounted[0] || mCounted[1];
}

} // namespace tarn::promises
