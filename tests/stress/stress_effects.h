// What reached the client, the controller-state service and the error service under the stress
// traffic, one effect a call, each with whether it arrived on the module's active-object thread.
#pragma once

#include <IErrorHandler.h>
#include <IErrorHandlerClient.h>
#include <tarn/dvcprx/dalt_mirel/ConnectorHost.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/iface/welt/WeltHost.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn::stress {

namespace welt = iface::welt;

// One call that reached the outside, as its receiver saw it.
struct Effect {
    enum class Kind {
        SoftswitchUnconsumed,
        PrepareForOff,
        SetErrorPresent,
        NotifyDeviceState,
        NotifySystemState,
        RequestSystemState,
        RequestEngineReboot,
        AddError,
        RemoveErrors,
        Other,
    };
    Kind kind = Kind::Other;
    int value = 0;  // system state, error type, first device value, or 1/0 for setErrorPresent
    int second = 0; // second device value
    welt::SetId set = welt::SetId::Primary;
    bool hasCode = false;
    std::string code;
    std::string mri;
    bool onModuleThread = false;
};

class EffectLog {
public:
    void watch(std::weak_ptr<hostkit::WatchedObject> moduleObject) {
        mModuleObject = std::move(moduleObject);
    }

    void add(Effect effect) {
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

Effect effect(Effect::Kind kind, int value = 0);
Effect effectOf(const welt::Call& call);
Effect effectOf(const dvcprx::dalt_mirel::ConnectorCall& call);

// The codes of the effects of this kind that carry one.
std::multiset<std::string> codesOf(const std::vector<Effect>& effects, Effect::Kind kind);

// A client that records what it hears and, like a real one, answers prepareForOff at once.
class AnsweringClient : public dvcprx::dalt_mirel::IErrorHandlerClient {
public:
    explicit AnsweringClient(std::shared_ptr<EffectLog> log) : mLog(std::move(log)) {}

    void answerThrough(std::weak_ptr<dvcprx::dalt_mirel::IErrorHandler> server) {
        mServer = std::move(server);
    }

    void softswitchUnconsumed() override { mLog->add(effect(Effect::Kind::SoftswitchUnconsumed)); }
    void prepareForOff() override {
        mLog->add(effect(Effect::Kind::PrepareForOff));
        if (const auto server = mServer.lock()) {
            server->preparedForOff();
        }
    }
    void setErrorPresent(bool present) override {
        mLog->add(effect(Effect::Kind::SetErrorPresent, present ? 1 : 0));
    }
    void notifyDeviceState(std::int32_t first, std::int32_t second) override {
        Effect result = effect(Effect::Kind::NotifyDeviceState, first);
        result.second = second;
        mLog->add(result);
    }
    void notifySystemState(dvcprx::dalt_mirel::SystemState state) override {
        mLog->add(effect(Effect::Kind::NotifySystemState, state));
    }

private:
    const std::shared_ptr<EffectLog> mLog;
    std::weak_ptr<dvcprx::dalt_mirel::IErrorHandler> mServer;
};

} // namespace tarn::stress
