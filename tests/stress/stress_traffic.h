// The stress traffic: callers on several threads, each a fixed, seeded mix of every inbound
// operation, started at the same moment; and what they asked for, summed up.
#pragma once

#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <IErrorHandlerClient.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace tarn::stress {

constexpr int threadCount = 6;
constexpr int callsPerThread = 400;

// What the threads asked for, summed up once they have finished.
struct Traffic {
    long softswitchPresses = 0;
    long setClients = 0;
    std::multiset<std::string> raisedCodes;
    std::multiset<std::string> clearedCodes;
    std::multiset<int> requestedStates;
    std::multiset<int> notifiedStates;
    int deviceStates = 0; // sent with the values (thread, 0), (thread, 1), ...

    void add(const Traffic& other) {
        softswitchPresses += other.softswitchPresses;
        setClients += other.setClients;
        raisedCodes.insert(other.raisedCodes.begin(), other.raisedCodes.end());
        clearedCodes.insert(other.clearedCodes.begin(), other.clearedCodes.end());
        requestedStates.insert(other.requestedStates.begin(), other.requestedStates.end());
        notifiedStates.insert(other.notifiedStates.begin(), other.notifiedStates.end());
    }
};

// Lets the threads start at the same moment.
class StartLine {
public:
    explicit StartLine(int count) : mWaiting(count) {}
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (--mWaiting == 0) {
            mAllThere.notify_all();
        }
        mAllThere.wait(lock, [this] { return mWaiting == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mAllThere;
    int mWaiting;
};

// The calls of one thread: a fixed, seeded mix of every inbound operation.
Traffic runCaller(int thread, dvcprx::dalt_mirel::IErrorHandler& server,
                  dvcprx::dalt_mirel::IControllerStateClient& controller,
                  const std::shared_ptr<dvcprx::dalt_mirel::IErrorHandlerClient>& client, StartLine& start);

} // namespace tarn::stress
