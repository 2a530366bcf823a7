// The error service client: a connection, its error sets and their subscribers.
//
// An error set keeps a list of errors. Whoever subscribes is told the whole current list at
// once and again after every change, synchronously, on the thread that made the change.
#pragma once

#include "Error.h"

#include <tarn/iface/Export.h>

#include <memory>
#include <string>
#include <vector>

#if defined(TARN_BUILDING_WELT)
#define TARN_WELT_API TARN_EXPORT
#else
#define TARN_WELT_API TARN_IMPORT
#endif

namespace tarn::iface::welt {

class IErrorClient {
public:
    virtual void errorsChanged(const std::vector<Error>& errors) = 0;
    virtual void serviceNotification(std::int32_t value) = 0;
    virtual ~IErrorClient() = default;
};

class IErrorSet {
public:
    virtual ~IErrorSet() = default;
    virtual void subscribe(const std::string& clientName, std::shared_ptr<IErrorClient> client) = 0;
    virtual void addError(const Error& error) = 0;
    // Removes every error of the type whose code equals code, or every error of the type when
    // code is empty.
    virtual void removeErrors(ErrorType type, const OptionalString& code) = 0;
};

class IWelt {
public:
    virtual ~IWelt() = default;
    virtual std::string serviceName() const = 0;
    virtual std::shared_ptr<IErrorSet> openErrorSet(const std::string& clientName) = 0;
    virtual std::shared_ptr<IErrorSet> openSecondaryErrorSet(const std::string& clientName) = 0;

    // A connection to the error service (or to the one a host installed, WeltHost.h).
    TARN_WELT_API static std::shared_ptr<IWelt> Connect();
};

} // namespace tarn::iface::welt
