/*
 * Holds the errors and subscribers of two sets in one process-wide state and tells subscribers
 * about changes. A change runs in two halves: under the mutex it alters the set and copies list,
 * subscribers and report observer into a Report, then after unlocking it delivers that copy on the
 * calling thread. A callback may therefore change the set again; that nested change is reported in
 * full before the outer report goes on with its own copy.
 */
#include "ErrorService.h"

#include <tarn/iface/standin/Installed.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace tarn::iface::welt {

namespace {

struct Subscriber {
    std::string clientName;
    std::shared_ptr<IErrorClient> client;
    int number = 0; // in subscription order
};

struct SetContent {
    std::vector<Error> errors;
    std::vector<Subscriber> subscribers;
    // Incremented before use, so the first subscriber gets 1. It restarts only when reset puts a
    // fresh SetContent in place.
    int subscriptions = 0;
};

struct ServiceState {
    std::mutex mutex;
    SetContent sets[2];
    // Indexed by the enumerator's value: Connect 0, OpenErrorSet 1, OpenSecondaryErrorSet 2. A
    // further Opening needs a larger array, since at() throws std::out_of_range for index 3.
    std::array<bool, 3> failing{}; // by Opening
    standin::InstalledObserver<std::function<void(const Call&)>> callObserver;
    standin::InstalledObserver<ReportObserver> reportObserver;
};

// Built on first use, so a static initialiser in another unit may already call the service.
ServiceState& serviceState() {
    static ServiceState state;
    return state;
}

// The caller holds the mutex for as long as it uses the returned reference.
SetContent& content(ServiceState& state, SetId set) {
    return state.sets[set == SetId::Primary ? 0 : 1];
}

// What one report hands out, taken under the lock and delivered without it.
struct Report {
    SetId set{};
    std::vector<Error> errors;
    std::vector<Subscriber> subscribers;
    std::shared_ptr<const ReportObserver> observer;
};

// Called with the state's mutex held; the observer's slot has a mutex of its own.
Report snapshot(ServiceState& state, SetId set) {
    const SetContent& setContent = content(state, set);
    return Report{set, setContent.errors, setContent.subscribers, state.reportObserver.get()};
}

// The observer hears of each hand-over just before the subscriber does. The copied shared pointers
// keep every client alive until the loop ends, even if a callback runs reset.
void deliver(const Report& report) {
    for (const Subscriber& subscriber : report.subscribers) {
        if (report.observer) {
            (*report.observer)(report.set, subscriber.clientName, subscriber.number, report.errors);
        }
        subscriber.client->errorsChanged(report.errors);
    }
}

// Without a code the type alone decides, and value() is read only once hasValue() has confirmed
// there is one.
bool matches(const Error& error, ErrorType type, const OptionalString& code) {
    return error.getType() == type && (!code.hasValue() || error.getCode() == code.value());
}

} // namespace

namespace detail {

void observe(const Call& call) {
    if (const auto observer = serviceState().callObserver.get()) {
        (*observer)(call);
    }
}

bool takeFailure(Opening opening) {
    ServiceState& state = serviceState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Reads and clears the flag in one locked step, so of two threads arriving together only one
    // gets the failure.
    return std::exchange(state.failing.at(static_cast<std::size_t>(opening)), false);
}

void subscribe(SetId set, const std::string& clientName, std::shared_ptr<IErrorClient> client) {
    Report report;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        SetContent& setContent = content(state, set);
        // Adding the subscriber and taking the snapshot under one lock leaves no gap: a change
        // made earlier is in the copied list, and a later one finds the new subscriber and reports
        // to it.
        setContent.subscribers.push_back(
            Subscriber{clientName, std::move(client), ++setContent.subscriptions});
        report = snapshot(state, set);
    }
    // The new subscriber alone hears the current list.
    report.subscribers = {report.subscribers.back()};
    deliver(report);
}

void addError(SetId set, const Error& error) {
    Report report;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        content(state, set).errors.push_back(error);
        report = snapshot(state, set);
    }
    deliver(report);
}

void removeErrors(SetId set, ErrorType type, const OptionalString& code) {
    Report report;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        std::vector<Error>& errors = content(state, set).errors;
        // remove_if moves the errors to keep to the front in their old order and returns the end
        // of that part. For types A, B, A with A removed, B moves to index 0 and kept points at
        // index 1; erase then cuts off the rest.
        const auto kept = std::remove_if(errors.begin(), errors.end(),
                                         [&](const Error& error) { return matches(error, type, code); });
        if (kept == errors.end()) {
            return; // the content did not change, so there is nothing to report
        }
        errors.erase(kept, errors.end());
        report = snapshot(state, set);
    }
    deliver(report);
}

} // namespace detail

const char* setName(SetId set) {
    return set == SetId::Primary ? "primary" : "secondary";
}

void setCallObserver(std::function<void(const Call&)> observer) {
    serviceState().callObserver.install(std::move(observer));
}

void setReportObserver(ReportObserver observer) {
    serviceState().reportObserver.install(std::move(observer));
}

// The new list is not compared with the old one, so setting an equal or an empty list is reported
// too.
void setErrors(SetId set, const std::vector<Error>& errors) {
    Report report;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        content(state, set).errors = errors;
        report = snapshot(state, set);
    }
    deliver(report);
}

void report(SetId set) {
    Report current;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        current = snapshot(state, set);
    }
    deliver(current);
}

// Goes to the clients directly and not through deliver, so the report observer does not see it.
void serviceNotification(SetId set, std::int32_t value) {
    std::vector<Subscriber> subscribers;
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        subscribers = content(state, set).subscribers;
    }
    for (const Subscriber& subscriber : subscribers) {
        subscriber.client->serviceNotification(value);
    }
}

std::vector<Error> errors(SetId set) {
    ServiceState& state = serviceState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return content(state, set).errors;
}

std::size_t subscriberCount(SetId set) {
    ServiceState& state = serviceState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return content(state, set).subscribers.size();
}

// A flag and not a count: two calls before the next opening still make only one opening fail.
void failNext(Opening opening) {
    ServiceState& state = serviceState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.failing.at(static_cast<std::size_t>(opening)) = true;
}

bool failsNext(Opening opening) {
    ServiceState& state = serviceState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.failing.at(static_cast<std::size_t>(opening));
}

void reset() {
    SetContent dropped[2];
    {
        ServiceState& state = serviceState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // The swap also returns the subscription counters to 0. A report copied before this point
        // still reaches the subscribers it holds.
        std::swap(dropped, state.sets);
        state.failing = {};
    }
    // The subscribers are let go here, without the lock: their destructors may call back.
}

} // namespace tarn::iface::welt
