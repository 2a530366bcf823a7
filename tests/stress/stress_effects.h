// What reached the client, the controller-state service and the error service under the stress
// traffic, one effect a call, each with whether it arrived on the module's active-object thread.
#pragma once

#include <IErrorHandler.h>
#include <RecordingClient.h>
#include <tarn/hostkit/ActiveObjectWatch.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn::stress {

// One call that reached the outside, as its receiver saw it.
struct Effect : calls::Outbound {
    bool onModuleThread = false;
};

class EffectLog {
public:
    void watch(std::weak_ptr<hostkit::WatchedObject> moduleObject) {
        mModuleObject = std::move(moduleObject);
    }

    // The sets' reports are the traffic reaching the module, not its effects, and are left out.
    void add(const calls::Outbound& call) {
        if (call.is(calls::Outbound::Kind::Report)) {
            return;
        }
        Effect effect{call};
        const auto object = mModuleObject.lock();
        effect.onModuleThread = object && object->isActiveObjectThread();
        const std::lock_guard<std::mutex> lock(mMutex);
        mEffects.push_back(std::move(effect));
    }

    std::vector<Effect> take() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return std::move(mEffects);
    }

private:
    std::weak_ptr<hostkit::WatchedObject> mModuleObject;
    std::mutex mMutex;
    std::vector<Effect> mEffects;
};

// Whether the effect is a write of one controller error: an addError, or a removeErrors with a
// code.
bool isCodedWrite(const Effect& effect);

// The codes of the coded writes of this kind.
std::multiset<std::string> codesOf(const std::vector<Effect>& effects, calls::Outbound::Kind kind);

// A client that records what it hears and, like a real one, answers prepareForOff at once.
class AnsweringClient : public calls::RecordingClient {
public:
    explicit AnsweringClient(const std::shared_ptr<EffectLog>& log)
        : RecordingClient([log](const calls::Outbound& call) { log->add(call); }) {}

    void answerThrough(std::weak_ptr<dvcprx::dalt_mirel::IErrorHandler> server) {
        mServer = std::move(server);
    }

    void prepareForOff() override {
        RecordingClient::prepareForOff();
        if (const auto server = mServer.lock()) {
            server->preparedForOff();
        }
    }

private:
    std::weak_ptr<dvcprx::dalt_mirel::IErrorHandler> mServer;
};

} // namespace tarn::stress
