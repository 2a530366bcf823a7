// The error handler: the service object between the client, the controller and the error service.
//
// The module creates one on its active object and runs the four lifecycle steps on it there.
// Outside components reach the handler through its three nested adapters, whose operations only
// post tasks; the tasks feed the statechart or write to the error service. Everything that
// leaves the handler (notifications to the client, requests to the controller-state service,
// error-service writes) is done from a task of its own, so nothing outside is called while the
// statechart processes an event. All mutable state sits in InnerData, reached on the active
// object's thread only.
#pragma once

#include <IControllerStateClient.h>
#include <IErrorHandler.h>
#include <IErrorHandlerClient.h>
#include <active_object.h>

#include <tarn/dvcprx/dalt_mirel/SystemState.h>
#include <tarn/iface/ao/IActiveObject.h>
#include <tarn/iface/welt/IWelt.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

class ErrorHandlerStateMachine;
class ErrorListCopy;

class ErrorHandler : public IErrorHandlerClient, public std::enable_shared_from_this<ErrorHandler> {
public:
    // What the client calls, handed to the connector by registerHandler.
    class ErrorHandlerServer : public IErrorHandler {
    public:
        explicit ErrorHandlerServer(std::shared_ptr<ErrorHandler> owner);

        void setClient(std::shared_ptr<IErrorHandlerClient> client) override;
        void softswitchPressed() override;
        void raiseControllerError(int code) override;
        void clearControllerError(int code) override;
        void preparedForOff() override;
        void requestSystemState(SystemState state) override;

    private:
        std::shared_ptr<ErrorHandler> mOwner;
    };

    // What the controller-state service calls, handed to it by connectHandler.
    class ControllerStateClient : public IControllerStateClient {
    public:
        explicit ControllerStateClient(std::shared_ptr<ErrorHandler> owner);

        void raiseControllerError(int code) override;
        void notifyDeviceState(std::int32_t first, std::int32_t second) override;
        void notifySystemState(SystemState state) override;

    private:
        std::shared_ptr<ErrorHandler> mOwner;
    };

    // The subscriber on one error set; mPrimary tells which of the two sets it listens to.
    struct WeltErrorClient : tarn::iface::welt::IErrorClient {
        WeltErrorClient(std::shared_ptr<ErrorHandler> owner, bool primary);

        void errorsChanged(const std::vector<tarn::iface::welt::Error>& errors) override;
        void serviceNotification(std::int32_t value) override;

        std::shared_ptr<ErrorHandler> mOwner;
        bool mPrimary;
    };

    struct InnerData {
        std::shared_ptr<IErrorHandlerClient> mClient;
        std::shared_ptr<ErrorHandlerStateMachine> mStateMachine;
        std::shared_ptr<tarn::iface::welt::IWelt> mWelt;
        std::shared_ptr<tarn::iface::welt::IErrorSet> mErrorSet;
        std::shared_ptr<tarn::iface::welt::IErrorSet> mSecondaryErrorSet;
        std::shared_ptr<WeltErrorClient> mErrorClient;
        std::shared_ptr<WeltErrorClient> mSecondaryErrorClient;
        // Keyed by the subscriber's mPrimary: whether that set's last list held a counted error.
        std::map<bool, bool> mErrorPresent{{false, false}, {true, false}};
        // Whether mClient received the prepareForOff that the chart, in PrepareForOff, waits to
        // have answered.
        bool mClientPreparing = false;
    };

    explicit ErrorHandler(std::shared_ptr<tarn::iface::ao::IActiveObject> activeObject);
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;

    // Lifecycle steps, run by the module on the active object's thread. A register or connect
    // whose platform service answers with nothing is reported and changes nothing (registered()
    // and connected() stay false), so that it can be run again later.
    void registerHandler();
    void connectHandler();
    void stopHandler();
    void disconnectHandler();
    // How far the lifecycle has come, for the module's checks of the steps' order: whether the
    // handler holds a state machine, whether it holds its connection to the error service, and
    // whether its machine has taken the stop.
    bool registered();
    bool connected();
    bool stopped();
    // Everything the handler holds, for a program that looks into it between its tasks (the
    // explorer tells states apart by it). On the active object's thread.
    const InnerData& innerData();
    // Drops the statechart, which holds the handler as its owner, so that the pair can go. The
    // module never calls it (the pair outlives the module by design); a program that runs one
    // handler after another in one process calls it after the stop and disconnect steps.
    void releaseStateMachine();

    // Notifications: each posts a task that forwards the call to the registered client.
    void softswitchUnconsumed() override;
    void prepareForOff() override;
    void setErrorPresent(bool present) override;
    void notifyDeviceState(std::int32_t first, std::int32_t second) override;
    void notifySystemState(SystemState state) override;

    // Requests of the statechart: each posts a task that does the work.
    void requestSystemState(SystemState state);
    void requestEngineReboot();
    void signalSoftswitchToErrorService();

private:
    void post(std::function<void()>&& task) const;
    // Posts a task that runs work(*this) and keeps the handler alive until it has run (below).
    template <class Work> void postKeepingAlive(Work work);
    // Posts a task that hands the registered client to call.
    template <class Call> void postToClient(Call call);
    // After each task of postKeepingAlive, on the active object's thread.
    void keptTaskDone();

    // The following run inside tasks, on the active object's thread.
    template <class Event> void processEvent(const Event& event);
    std::shared_ptr<IErrorHandlerClient> registeredClient();
    static bool preparingForOff(const InnerData& data);
    void preparedForOff();
    void answerForLeavingClient();
    std::shared_ptr<tarn::iface::welt::IErrorSet> connectedErrorSet();
    std::shared_ptr<tarn::iface::welt::IErrorSet> connectedSecondaryErrorSet();
    void registerClient(const std::shared_ptr<IErrorHandlerClient>& client);
    // Takes the copy over (null for an empty list).
    void evaluateErrors(bool primary, ErrorListCopy* copy);
    void addControllerError(int code);
    void removeControllerError(int code);

    const std::shared_ptr<tarn::iface::ao::IActiveObject> mActiveObject;
    tarn::iface::ao::Inner<InnerData> mInner;
    // What keeps the handler alive while tasks of postKeepingAlive are queued: their number;
    // the reference that the post which found none queued hands to its task; and one reference
    // for all of them, written on the active object's thread only.
    std::atomic<long> mKeptTasks{0};
    std::shared_ptr<ErrorHandler> mHandedOver;
    std::shared_ptr<ErrorHandler> mKeptAlive;
};

} // namespace tarn::dvcprx::dalt_mirel
