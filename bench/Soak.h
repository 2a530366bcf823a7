// The soak: ten million relayed requests and a million error rounds through the loaded module
// (ModuleSession.h), every call that leaves the module counted, and the process's resident
// memory watched after the first million requests.
//
// Requests go in bursts of kBurst, each awaited before the next; each error round reports an
// error of the counted type and then an empty list without waiting in between, and awaits the
// round's last notification. At the end every kind of outgoing call must have arrived exactly as
// often as the traffic asks for: none lost, none doubled.
#pragma once

#include <ostream>

namespace tarn::bench {

// Runs the soak on the started session and reports to out; false if a call was lost or
// doubled, the work stalled, or the memory grew by 1 MB or more.
bool runSoak(std::ostream& out);

} // namespace tarn::bench
