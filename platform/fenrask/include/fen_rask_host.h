// Host side of the trace library: what a host program or a test sets up around it.
//
// Levels start from the environment variable FEN_RASK_LEVELS ("1,2,3", "none" or empty) and
// can be changed at any time. Records go to standard error, or to the file named by
// FEN_RASK_FILE, one line each; a host may install its own sink instead, which then receives
// every record as it is written, on the thread that writes it.
#pragma once

#include "fen_rask.h"

#include <functional>
#include <string>

namespace fen::rask {

// A record as the library writes it. level is the trace level the writing thread last asked
// trace_enabled for (trace lines) or 0 (fatal records).
struct Record {
    bool fatal = false;
    int level = 0;
    int group = 0; // fatal records: the two numbers given to rask_sds_fatal
    int number = 0;
    std::string component;
    std::string file;
    int line = 0;
    std::string function;
    std::string message;
};

using Sink = std::function<void(const Record&)>;

// Installs a sink in place of the default output; an empty sink restores the default.
FEN_RASK_API void setSink(Sink sink);

// Enables exactly the given levels ("1,2,3", "2", "none", ""). Returns false and changes
// nothing when the text is not such a list.
FEN_RASK_API bool setLevels(const std::string& levels);
FEN_RASK_API void setLevelEnabled(int level, bool enabled);

// While on, the library accepts every trace line and drops it at once: rask_trc_msg returns
// without formatting anything and rask_trc_log writes nothing, and neither call is counted.
// trace_enabled answers as always, and fatal records are written as always. Lets a host measure
// what the callers of the trace functions spend on tracing, apart from this library's own work.
FEN_RASK_API void setDroppingTraceLines(bool dropping);

// The line that the default output writes for a record (without the line end).
FEN_RASK_API std::string formatRecord(const Record& record);

} // namespace fen::rask

namespace fen::rask {

// How often each function of the library has been called since the last reset, all threads
// together. Lets a test see that nothing was formatted at a disabled level. Nothing is counted
// before the first reset, so that a process that never asks for the counts does not pay for
// them on every trace statement.
struct CallCounts {
    long traceEnabled = 0;
    long traceMessage = 0;
    long traceLog = 0;
    long fatalRecord = 0;
    long fatalLog = 0;
};

FEN_RASK_API CallCounts callCounts();
FEN_RASK_API void resetCallCounts();

} // namespace fen::rask
