// The in-process error service: the content and subscribers of its two sets, and the host's
// observers.
//
// One mutex guards it all, and it is never held while a subscriber or an observer is called:
// they may call the service again from inside the call.
#pragma once

#include <tarn/iface/welt/WeltHost.h>

namespace tarn::iface::welt::detail {

// Tells the host's call observer, if any, of a call the service received.
void observe(const Call& call);

// Whether this call is to answer with nothing (failNext); it disarms the failure.
bool takeFailure(Opening opening);

void subscribe(SetId set, const std::string& clientName, std::shared_ptr<IErrorClient> client);
void addError(SetId set, const Error& error);
void removeErrors(SetId set, ErrorType type, const OptionalString& code);

} // namespace tarn::iface::welt::detail
