// A library that has the trace library's fatal-record function but not its log function.
// Calling it is a fault of the caller: a report must be skipped whole when either is missing.
#include <tarn/iface/Export.h>

#include <cstdlib>

extern "C" TARN_EXPORT void* rask_sds_fatal(int, int, const char*, ...) {
    std::abort();
}
