// The client as the tools play it, which may answer prepareForOff from inside the callback, as a
// client with nothing to save may: armed, it calls preparedForOff on the server that the
// connector holds before its prepareForOff returns. Arming lasts for one prepareForOff.
#pragma once

#include "InsideCalls.h"
#include "RecordingClient.h"

#include <IErrorHandler.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>

#include <atomic>
#include <utility>

namespace tarn::calls {

class AnsweringClient : public RecordingClient {
public:
    // inside: told of the answer just before it is made; may be empty.
    AnsweringClient(CallSink sink, InsideCallSink inside)
        : RecordingClient(std::move(sink)), mInside(std::move(inside)) {}

    void answerNextPrepareForOff() { mArmed = true; }
    bool answersNextPrepareForOff() const { return mArmed; }

    void prepareForOff() override {
        RecordingClient::prepareForOff();
        if (!mArmed.exchange(false)) {
            return;
        }
        const auto server = dvcprx::dalt_mirel::heldErrorHandler();
        if (!server) {
            return;
        }
        if (mInside) {
            mInside(preparedCommand());
        }
        server->preparedForOff();
    }

private:
    InsideCallSink mInside;
    std::atomic<bool> mArmed{false};
};

} // namespace tarn::calls
