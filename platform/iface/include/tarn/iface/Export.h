// Export and import markers for the platform's shared libraries.
//
// Each library defines its own API macro from these: it exports while the library itself is
// built (TARN_BUILDING_<LIBRARY> is defined) and imports everywhere else. On Linux the project
// builds with hidden visibility, so only what carries the marker leaves a library.
#pragma once

#if defined(_WIN32)
#define TARN_EXPORT __declspec(dllexport)
#define TARN_IMPORT __declspec(dllimport)
#else
#define TARN_EXPORT __attribute__((visibility("default")))
#define TARN_IMPORT __attribute__((visibility("default")))
#endif
