// The replayed traffic: the inbound calls that the callers make at random, each with what it
// carried, and per thread the call being made, so that the posts it causes can be told apart
// from the module's own.
#pragma once

#include <tarn/iface/welt/Error.h>
#include <tarn/iface/welt/WeltHost.h>

#include <random>
#include <vector>

namespace tarn::stress {

namespace welt = iface::welt;

constexpr int kCallers = 6;
constexpr int kCallsPerCaller = 1000;
// The last tenth of each caller's calls comes after the host has disconnected.
constexpr int kAfterDisconnect = kCallsPerCaller - kCallsPerCaller / 10;

// One inbound call, with what it carried.
struct Call {
    enum class Kind {
        SetClient,
        Softswitch,
        Raise,
        Clear,
        Prepared,
        Request,
        ControllerRaise,
        Device,
        State,
        Errors,
        Stop,
        Disconnect,
        ModulePost, // not a call: a task that the module posted itself
    };
    Kind kind = Kind::ModulePost;
    int value = 0;
    int second = 0;
    welt::SetId set = welt::SetId::Primary;
    std::vector<welt::Error> errors;
};

Call callOf(Call::Kind kind);

// Per thread: the inbound call being made, the posts it made, and whether the running task came
// from outside.
extern thread_local const Call* tCalling;
extern thread_local int tPosts;
extern thread_local bool tInboundTask;

// One call of the caller's mix of every inbound operation; the codes tell the callers apart.
Call randomCall(std::mt19937& random, int caller, int index);

} // namespace tarn::stress
