// The error handler's client as the tools and tests play it: every notification it hears is
// handed on as an Outbound to the sink it was given, on the thread the module called it on.
// With an empty sink it keeps nothing, so that timing what drives it measures that alone.
//
// A client that does more than listen (one that answers prepareForOff) derives and adds to the
// member, calling this one first.
#pragma once

#include "Outbound.h"

#include <IErrorHandlerClient.h>

#include <functional>
#include <utility>

namespace tarn::calls {

using CallSink = std::function<void(const Outbound&)>;

class RecordingClient : public dvcprx::dalt_mirel::IErrorHandlerClient {
public:
    explicit RecordingClient(CallSink sink) : mSink(std::move(sink)) {}

    void softswitchUnconsumed() override { record(call::softswitchUnconsumed); }
    void prepareForOff() override { record(call::prepareForOff); }
    void setErrorPresent(bool present) override { record(call::setErrorPresent, present); }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        record(call::notifyDeviceState, first, second);
    }
    void notifySystemState(dvcprx::dalt_mirel::SystemState state) override {
        record(call::notifySystemState, state);
    }

protected:
    // Builds the call only when someone keeps it.
    template <typename Make, typename... Arguments> void record(Make make, Arguments... arguments) {
        if (mSink) {
            mSink(make(arguments...));
        }
    }

private:
    CallSink mSink;
};

} // namespace tarn::calls
