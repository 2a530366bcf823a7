// What the replay runs the module in: a sequencer that every post to the module's active object
// passes, an error service that reports only the lists it is given, a client that records what
// it hears, and the record of what the module did to all of them.
#pragma once

#include "replay_traffic.h"

#include <CallText.h>
#include <RecordingClient.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/iface/ao/IActiveObject.h>
#include <tarn/iface/welt/IWelt.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarn::stress {

namespace ao = iface::ao;
namespace welt = iface::welt;

// Every post in queue order. Recording, it logs each post; replaying, it lets each post through
// only when it is the next one of the recorded log.
class Sequencer {
public:
    void record() { mReplay = false; }
    void replay(std::vector<Call> log) {
        mLog = std::move(log);
        mReplay = true;
    }
    // Posts are logged or ordered only between on() and stop().
    void on() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOff = false;
        mNext = 0;
    }
    void stop() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOff = true;
        mChanged.notify_all();
    }

    void post(ao::IActiveObject& object, std::function<void()>&& task) {
        std::unique_lock<std::mutex> lock(mMutex);
        const bool inbound = tCalling != nullptr;
        if (inbound) {
            ++tPosts;
        }
        if (!mOff && mReplay && !inbound) {
            mChanged.wait(lock, [this] {
                return mOff || mDiverged || mNext >= mLog.size() ||
                       mLog[mNext].kind == Call::Kind::ModulePost;
            });
            if (mNext >= mLog.size() && !mOff) {
                mDiverged = true;
            }
        }
        if (!mOff && !mReplay) {
            mLog.push_back(inbound ? *tCalling : callOf(Call::Kind::ModulePost));
        }
        ++mNext;
        ++mPending;
        object.post([this, task = std::move(task), inbound] {
            tInboundTask = inbound;
            task();
            tInboundTask = false;
            const std::lock_guard<std::mutex> done(mMutex);
            --mPending;
            mChanged.notify_all();
        });
        mChanged.notify_all();
    }

    // Replaying: waits until the recorded post at index is due. Gives up (and marks the runs as
    // different) when the module stops short of the posts that came before it.
    void awaitTurn(std::size_t index) {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                if (mNext == index || mDiverged) {
                    return;
                }
                if (mPending == 0 && mNext < index) {
                    mDiverged = true;
                    mChanged.notify_all();
                    return;
                }
            }
            // Polled rather than waited on with a timeout, which ThreadSanitizer misreads here.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::vector<Call> log() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mLog;
    }
    bool diverged() const {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mDiverged || (mReplay && mNext != mLog.size());
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Call> mLog;
    std::size_t mNext = 0;
    long mPending = 0;
    bool mReplay = false;
    bool mDiverged = false;
    bool mOff = true;
};

// What the module did to the components around it, each line tagged with the kind of task that
// did it; anything done off the active object's thread is tagged as such.
class Effects {
public:
    void watch(std::weak_ptr<hostkit::WatchedObject> object) { mObject = std::move(object); }

    void add(const std::string& what) {
        const auto object = mObject.lock();
        const char* const where = !object || !object->isActiveObjectThread() ? "OFF THE ACTIVE OBJECT "
                                  : tInboundTask                             ? "in "
                                                                             : "out ";
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(where + what);
    }
    void add(const calls::Outbound& call) { add(calls::lineOf(call)); }

    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return std::move(mLines);
    }

private:
    std::weak_ptr<hostkit::WatchedObject> mObject;
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// An error service whose sets hand each subscriber exactly the lists given to deliver and nothing
// else: the module's own writes are recorded but not reported back, so that no list depends on
// how the callers' changes and the module's writes interleaved inside the service.
class ErrorSet : public welt::IErrorSet {
public:
    ErrorSet(std::shared_ptr<Effects> effects, calls::ErrorSet set)
        : mEffects(std::move(effects)), mSet(set) {}

    void subscribe(const std::string&, std::shared_ptr<welt::IErrorClient> client) override {
        const std::lock_guard<std::mutex> lock(mMutex);
        mClients.push_back(std::move(client));
    }
    void addError(const welt::Error& error) override {
        mEffects->add(calls::call::addError(mSet, error.getType(), error.getCode(), error.getMri()));
    }
    void removeErrors(welt::ErrorType type, const welt::OptionalString& code) override {
        mEffects->add(code.hasValue() ? calls::call::removeErrors(mSet, type, code.value())
                                      : calls::call::removeErrors(mSet, type));
    }

    void deliver(const std::vector<welt::Error>& errors) {
        std::vector<std::shared_ptr<welt::IErrorClient>> clients;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            clients = mClients;
        }
        for (const auto& client : clients) {
            client->errorsChanged(errors);
        }
    }

private:
    const std::shared_ptr<Effects> mEffects;
    const calls::ErrorSet mSet;
    std::mutex mMutex;
    std::vector<std::shared_ptr<welt::IErrorClient>> mClients;
};

class ErrorService : public welt::IWelt {
public:
    explicit ErrorService(const std::shared_ptr<Effects>& effects)
        : mPrimary(std::make_shared<ErrorSet>(effects, calls::ErrorSet::Primary)),
          mSecondary(std::make_shared<ErrorSet>(effects, calls::ErrorSet::Secondary)) {}

    std::string serviceName() const override { return "replayable error service"; }
    std::shared_ptr<welt::IErrorSet> openErrorSet(const std::string&) override { return mPrimary; }
    std::shared_ptr<welt::IErrorSet> openSecondaryErrorSet(const std::string&) override { return mSecondary; }

    ErrorSet& set(welt::SetId id) { return id == welt::SetId::Primary ? *mPrimary : *mSecondary; }

private:
    const std::shared_ptr<ErrorSet> mPrimary;
    const std::shared_ptr<ErrorSet> mSecondary;
};

// Records what it hears; while the calls are recorded it answers prepareForOff at once, as a
// real client would. In the replay the answer is one of the replayed calls.
class Client : public calls::RecordingClient {
public:
    Client(const std::shared_ptr<Effects>& effects, std::function<void()> answer)
        : RecordingClient([effects](const calls::Outbound& call) { effects->add(call); }),
          mAnswer(std::move(answer)) {}

    void prepareForOff() override {
        RecordingClient::prepareForOff();
        if (mAnswer) {
            mAnswer();
        }
    }

private:
    std::function<void()> mAnswer;
};

} // namespace tarn::stress
