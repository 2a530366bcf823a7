// The record that Boost's assertion hook writes, with the trace library's file name as a
// parameter so that a test can point it at a library that is missing or lacks the functions.
// The hook itself (boost::assertion_failed, boost::assertion_failed_msg) always passes
// traceLibraryFile.
#pragma once

namespace tarn::lang::boost_assertion {

#if defined(_WIN32)
inline constexpr char traceLibraryFile[] = "fen.rask.dll";
#else
inline constexpr char traceLibraryFile[] = "fen.rask.so";
#endif

inline constexpr char component[] = "BOOST";

// Loads the library anew and writes one fatal record "assertion (<expression>) failed:
// <message>" at Boost's location. Writes nothing if the library cannot be loaded or lacks one of
// the two fatal-record functions. The library is neither kept nor released.
void report(const char* library, const char* expression, const char* message, const char* function,
            const char* file, long line);

} // namespace tarn::lang::boost_assertion
