// Host side of the error service: its two sets as other components see them, and every call
// the service receives.
//
// The in-process service has two error sets, the primary and the secondary. Host-side changes
// behave like those of any other component: each one reports the whole list to every
// subscriber, in subscription order, on the calling thread. A removeErrors that matches
// nothing changes nothing and reports nothing.
#pragma once

#include "IWelt.h"

#include <functional>

namespace tarn::iface::welt {

enum class SetId { Primary, Secondary };

TARN_WELT_API const char* setName(SetId set); // "primary", "secondary"

// Installs the service that Connect returns from now on; null restores the in-process one.
TARN_WELT_API void setService(std::shared_ptr<IWelt> service);

// A call on the in-process service, with its arguments.
struct Call {
    enum class Kind { OpenErrorSet, OpenSecondaryErrorSet, Subscribe, AddError, RemoveErrors };
    Kind kind{};
    SetId set{};            // Subscribe, AddError, RemoveErrors
    std::string clientName; // OpenErrorSet, OpenSecondaryErrorSet, Subscribe
    Error error;            // AddError
    ErrorType type{};       // RemoveErrors
    OptionalString code;    // RemoveErrors
};

// Called for every call the in-process service receives, before it acts on it, on the caller's
// thread. An empty observer removes it.
TARN_WELT_API void setCallObserver(std::function<void(const Call&)> observer);

// Replaces the set's content and reports it, as another component's change would.
TARN_WELT_API void setErrors(SetId set, const std::vector<Error>& errors);
// Reports the current content again, unchanged.
TARN_WELT_API void report(SetId set);
// Sends serviceNotification(value) to each subscriber of the set.
TARN_WELT_API void serviceNotification(SetId set, std::int32_t value);
TARN_WELT_API std::vector<Error> errors(SetId set);
TARN_WELT_API std::size_t subscriberCount(SetId set);

// The calls that a host can make answer with nothing (an empty pointer), as on a device whose
// error service is not up yet.
enum class Opening { Connect, OpenErrorSet, OpenSecondaryErrorSet };

// Makes the next such call answer with nothing; the calls after it answer as before, and arming
// one that is armed changes nothing. Connect fails whichever service is installed, the two
// openings only on the in-process service, where the call observer still sees the call.
TARN_WELT_API void failNext(Opening opening);
// Whether the next such call will answer with nothing.
TARN_WELT_API bool failsNext(Opening opening);

// Drops every subscriber and empties both sets, as a fresh service would be, and disarms every
// failNext. The observers and an installed service stay. Call it before unloading a library
// whose objects subscribed.
TARN_WELT_API void reset();

} // namespace tarn::iface::welt

namespace tarn::iface::welt {

// Called just before the in-process service hands a list to one subscriber (errorsChanged),
// on the reporting thread. subscriber tells the set's subscribers apart, which may share a client
// name: 1 for the set's first subscription since the last reset, 2 for the next, and so on. An
// empty observer removes it.
using ReportObserver = std::function<void(SetId set, const std::string& clientName, int subscriber,
                                          const std::vector<Error>& errors)>;
TARN_WELT_API void setReportObserver(ReportObserver observer);

} // namespace tarn::iface::welt
