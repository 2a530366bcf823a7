// The check of the chart's part in the stress traffic's effects: the effects that the chart's
// owner calls made, in the order they arrived, judged by the checker of the chart's phases, and
// what each phase passed on held against what the callers asked for.
#pragma once

#include "stress_effects.h"
#include "stress_traffic.h"

#include <CallText.h>
#include <chart_phases.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tarn::stress {

// Turns the effects back into the owner calls that made them, feeds them to the phase checker,
// and checks and counts by the role that each call had in its phase.
class ChartReplay {
public:
    explicit ChartReplay(const Traffic& traffic) : mTraffic(traffic) { mPhases.started(); }

    void run(const std::vector<Effect>& effects) {
        for (mAt = 0; mAt < effects.size(); ++mAt) {
            const Effect& current = effects[mAt];
            if (current.is(OwnerCall::Kind::RemoveErrors) && current.anyCode) {
                const std::size_t removals = softswitchRun(effects, mAt);
                EXPECT_EQ(removals, 4u)
                    << "the soft switch's four removals out of order (effect " << mAt << ")";
                if (removals == 4) {
                    judge(dvcprx::dalt_mirel::ownerCall::signalSoftswitchToErrorService());
                }
                mAt += std::max<std::size_t>(removals, 1) - 1;
            } else if (const auto call = ownerCallOf(current)) {
                judge(*call);
            }
        }
        relayServiceRequest();
    }

    const dvcprx::dalt_mirel::ChartPhases& phases() const { return mPhases; }
    long unconsumedPresses() const { return mUnconsumed; }
    long softswitchSignals() const { return mSignals; }
    long passedRequests() const { return mPassedRequests; }
    long passedNotifications() const { return mPassedNotifications; }
    long preparations() const { return mPreparations; }
    long errorPhases() const { return mErrorPhases; }

private:
    using OwnerCall = dvcprx::dalt_mirel::OwnerCall;
    using Role = dvcprx::dalt_mirel::ChartPhases::Role;

    // The owner call behind a client notification or a controller request: the effect itself.
    // Device states come from the controller, not the chart, and the error sets' writes that
    // the chart causes are the soft switch's, read above.
    static std::optional<OwnerCall> ownerCallOf(const Effect& e) {
        using Kind = OwnerCall::Kind;
        const bool fromTheChart =
            (calls::partyOf(e) == calls::Party::Client && !e.is(Kind::NotifyDeviceState)) ||
            e.is(Kind::RequestSystemState) || e.is(Kind::RequestEngineReboot);
        if (fromTheChart) {
            return OwnerCall(e);
        }
        return std::nullopt;
    }

    // The soft switch in the error state clears types 2 and 3 of both sets, in one run of four:
    // how many of the four follow each other in that order from the first on.
    static std::size_t softswitchRun(const std::vector<Effect>& effects, std::size_t first) {
        using calls::ErrorSet;
        const std::pair<ErrorSet, int> order[] = {{ErrorSet::Primary, 2},
                                                  {ErrorSet::Primary, 3},
                                                  {ErrorSet::Secondary, 2},
                                                  {ErrorSet::Secondary, 3}};
        std::size_t k = 0;
        for (; k < 4 && first + k < effects.size(); ++k) {
            const Effect& e = effects[first + k];
            if (!e.is(OwnerCall::Kind::RemoveErrors) || !e.anyCode || e.set != order[k].first ||
                e.type != order[k].second) {
                break;
            }
        }
        return k;
    }

    void judge(const OwnerCall& call) {
        const Role role = mPhases.next(call);
        if (role != Role::PrepareForOff) {
            relayServiceRequest();
        }
        mServiceRequest = false;
        switch (role) {
        case Role::Relayed:
            if (call.is(OwnerCall::Kind::RequestSystemState)) {
                passRequest(call.state);
            } else {
                passNotification(call.state);
            }
            break;
        case Role::ServiceRequest:
            mServiceRequest = true;
            break;
        case Role::PrepareForOff:
            ++mPreparations;
            break;
        case Role::Entry:
            if (call.is(OwnerCall::Kind::SetErrorPresent, true)) {
                ++mErrorPhases;
            }
            break;
        case Role::Exit:
            leave(call);
            break;
        case Role::Softswitch:
            if (call.is(OwnerCall::Kind::SoftswitchUnconsumed)) {
                ++mUnconsumed;
            } else {
                ++mSignals;
            }
            break;
        case Role::Fault:
            break;
        }
    }

    // A service request that prepareForOff did not follow was a client's request passed on.
    void relayServiceRequest() {
        if (mServiceRequest) {
            passRequest(dvcprx::dalt_mirel::SystemStateService);
        }
    }

    // Leaving the error state passes on the last requested and notified states, or Sleep for none.
    void leave(const OwnerCall& call) {
        const int sleep = dvcprx::dalt_mirel::SystemStateSleep;
        if (call.is(OwnerCall::Kind::RequestSystemState)) {
            EXPECT_TRUE(call.state == sleep || mTraffic.requestedStates.count(call.state) > 0)
                << "the last requested state expected on leaving the error state, not " << call << " (effect "
                << mAt << ")";
        } else if (call.is(OwnerCall::Kind::NotifySystemState)) {
            EXPECT_TRUE(call.state == sleep || mTraffic.notifiedStates.count(call.state) > 0)
                << "the last notified state expected on leaving the error state, not " << call << " (effect "
                << mAt << ")";
        }
    }

    void passRequest(int state) {
        ++mPassedRequests;
        EXPECT_GT(mTraffic.requestedStates.count(state), 0u)
            << "a request for a state that nobody requested: " << state << " (effect " << mAt << ")";
    }

    void passNotification(int state) {
        ++mPassedNotifications;
        EXPECT_GT(mTraffic.notifiedStates.count(state), 0u)
            << "a notification of a state that nobody notified: " << state << " (effect " << mAt << ")";
    }

    const Traffic& mTraffic;
    dvcprx::dalt_mirel::ChartPhases mPhases;
    std::size_t mAt = 0;
    bool mServiceRequest = false;
    long mUnconsumed = 0;
    long mSignals = 0;
    long mPassedRequests = 0;
    long mPassedNotifications = 0;
    long mPreparations = 0;
    long mErrorPhases = 0;
};

} // namespace tarn::stress
