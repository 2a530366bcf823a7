/* The trace library fen.rask ("fen.rask.dll" on Windows, "fen.rask.so" on Linux).
 *
 * A trace line is written in two calls: rask_trc_msg formats the text into a message value and
 * rask_trc_log writes it with its source location and component; callers ask trace_enabled for
 * the level first. A fatal record is built the same way by rask_sds_fatal and written by
 * rask_sds_log, whatever levels are enabled. Each value is consumed by the one log call that
 * follows it. */
#pragma once

#include <tarn/iface/Export.h>

#if defined(TARN_BUILDING_FEN_RASK)
#define FEN_RASK_API TARN_EXPORT
#else
#define FEN_RASK_API TARN_IMPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opaque, pointer-sized message or record value. */
typedef struct rask_message* rask_value;

FEN_RASK_API int trace_enabled(int level);
FEN_RASK_API rask_value rask_trc_msg(const char* format, ...);
FEN_RASK_API void rask_trc_log(const char* file, int line, const char* function, const char* component,
                               rask_value message);
FEN_RASK_API rask_value rask_sds_fatal(int group, int number, const char* format, ...);
FEN_RASK_API void rask_sds_log(const char* file, int line, const char* function, const char* component,
                               rask_value record);

#ifdef __cplusplus
}
#endif
