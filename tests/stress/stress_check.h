// The check of the chart's part in the stress traffic's effects: the chart's three phases and what
// each may pass on, replayed over the effects in the order they arrived.
#pragma once

#include "stress_effects.h"
#include "stress_traffic.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarn::stress {

// Replays the chart's effects (client notifications, controller requests, the soft switch's
// removals) as the chart can make them, phase by phase, and collects every departure.
class ChartReplay {
public:
    explicit ChartReplay(const Traffic& traffic) : mTraffic(traffic) {}

    void run(const std::vector<Effect>& effects) {
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const Effect& current = effects[i];
            switch (current.kind) {
            case Effect::Kind::NotifyDeviceState:
            case Effect::Kind::AddError:
                continue;
            case Effect::Kind::RemoveErrors:
                if (current.hasCode) {
                    continue;
                }
                i += softswitchRemovals(effects, i) - 1;
                continue;
            default:
                step(current);
            }
        }
        if (!mExpected.empty()) {
            fault("sequence cut short");
        }
    }

    enum class Phase { NoError, Preparing, Error };
    Phase phase() const { return mPhase; }
    const std::vector<std::string>& faults() const { return mFaults; }
    long unconsumedPresses() const { return mUnconsumed; }
    long softswitchSignals() const { return mSignals; }
    long passedRequests() const { return mPassedRequests; }
    long passedNotifications() const { return mPassedNotifications; }
    long preparations() const { return mPreparations; }
    long errorPhases() const { return mErrorPhases; }

private:
    enum class Expect { PrepareForOff, NotifySleep, EngineReboot, LastRequest, LastNotification };

    static bool rebootOrShutdown(int state) {
        return state == dvcprx::dalt_mirel::SystemStateReboot ||
               state == dvcprx::dalt_mirel::SystemStateShutdown;
    }

    void fault(const std::string& what) {
        std::ostringstream text;
        text << what << " (effect " << mCount << ", phase " << static_cast<int>(mPhase) << ")";
        mFaults.push_back(text.str());
    }

    bool is(const Effect& e, Effect::Kind kind, int value) { return e.kind == kind && e.value == value; }

    void step(const Effect& e) {
        ++mCount;
        if (!mExpected.empty()) {
            expected(e);
            return;
        }
        switch (mPhase) {
        case Phase::NoError:
            noError(e);
            break;
        case Phase::Preparing:
            if (is(e, Effect::Kind::SetErrorPresent, 1)) {
                enterError();
            } else {
                fault("an effect while preparing for off");
            }
            break;
        case Phase::Error:
            error(e);
            break;
        }
    }

    void noError(const Effect& e) {
        if (e.kind == Effect::Kind::SoftswitchUnconsumed) {
            ++mUnconsumed;
        } else if (is(e, Effect::Kind::RequestSystemState, dvcprx::dalt_mirel::SystemStateService)) {
            mExpected = {Expect::PrepareForOff};
            mPhase = Phase::Preparing;
            ++mPreparations;
        } else if (e.kind == Effect::Kind::RequestSystemState) {
            passRequest(e.value);
        } else if (e.kind == Effect::Kind::NotifySystemState) {
            passNotification(e.value);
        } else if (is(e, Effect::Kind::SetErrorPresent, 1)) {
            enterError();
        } else {
            fault("an effect that no error-free state makes");
        }
    }

    void error(const Effect& e) {
        if (e.kind == Effect::Kind::RequestSystemState && rebootOrShutdown(e.value)) {
            passRequest(e.value);
        } else if (e.kind == Effect::Kind::NotifySystemState && rebootOrShutdown(e.value)) {
            passNotification(e.value);
        } else if (is(e, Effect::Kind::SetErrorPresent, 0)) {
            mExpected = {Expect::EngineReboot, Expect::LastRequest, Expect::LastNotification};
            mPhase = Phase::NoError;
        } else {
            fault("an effect that the error state does not pass");
        }
    }

    void enterError() {
        mExpected = {Expect::NotifySleep};
        mPhase = Phase::Error;
        ++mErrorPhases;
    }

    void expected(const Effect& e) {
        const Expect next = mExpected.front();
        mExpected.erase(mExpected.begin());
        switch (next) {
        case Expect::PrepareForOff:
            if (e.kind != Effect::Kind::PrepareForOff) {
                fault("prepareForOff expected after the service request");
            }
            break;
        case Expect::NotifySleep:
            if (!is(e, Effect::Kind::NotifySystemState, dvcprx::dalt_mirel::SystemStateSleep)) {
                fault("notifySystemState(Sleep) expected on entering the error state");
            }
            break;
        case Expect::EngineReboot:
            if (e.kind != Effect::Kind::RequestEngineReboot) {
                fault("requestEngineReboot expected on leaving the error state");
            }
            break;
        case Expect::LastRequest:
            if (e.kind != Effect::Kind::RequestSystemState || !requestedOrSleep(e.value)) {
                fault("the last requested state expected on leaving the error state");
            }
            break;
        case Expect::LastNotification:
            if (e.kind != Effect::Kind::NotifySystemState || !notifiedOrSleep(e.value)) {
                fault("the last notified state expected on leaving the error state");
            }
            break;
        }
    }

    bool requestedOrSleep(int state) const {
        return state == dvcprx::dalt_mirel::SystemStateSleep || mTraffic.requestedStates.count(state) > 0;
    }
    bool notifiedOrSleep(int state) const {
        return state == dvcprx::dalt_mirel::SystemStateSleep || mTraffic.notifiedStates.count(state) > 0;
    }

    void passRequest(int state) {
        ++mPassedRequests;
        if (mTraffic.requestedStates.count(state) == 0) {
            fault("a request for a state that nobody requested");
        }
    }

    void passNotification(int state) {
        ++mPassedNotifications;
        if (mTraffic.notifiedStates.count(state) == 0) {
            fault("a notification of a state that nobody notified");
        }
    }

    // The soft switch in the error state clears types 2 and 3 of both sets, in one run of four.
    std::size_t softswitchRemovals(const std::vector<Effect>& effects, std::size_t first) {
        ++mCount;
        const std::pair<welt::SetId, int> order[] = {{welt::SetId::Primary, 2},
                                                     {welt::SetId::Primary, 3},
                                                     {welt::SetId::Secondary, 2},
                                                     {welt::SetId::Secondary, 3}};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t i = first + k;
            if (i >= effects.size() || effects[i].kind != Effect::Kind::RemoveErrors || effects[i].hasCode ||
                effects[i].set != order[k].first || effects[i].value != order[k].second) {
                fault("the soft switch's four removals out of order");
                return k == 0 ? 1 : k;
            }
        }
        if (mPhase != Phase::Error || !mExpected.empty()) {
            fault("the soft switch's removals outside the error state");
        }
        ++mSignals;
        return 4;
    }

    const Traffic& mTraffic;
    Phase mPhase = Phase::NoError;
    std::vector<Expect> mExpected;
    std::vector<std::string> mFaults;
    long mCount = 0;
    long mUnconsumed = 0;
    long mSignals = 0;
    long mPassedRequests = 0;
    long mPassedNotifications = 0;
    long mPreparations = 0;
    long mErrorPhases = 0;
};

} // namespace tarn::stress
