// The module library's entry point, as a host finds it.
//
// A host loads the library by its file name and looks up its one export, GetVuskModule, by its
// undecorated C name (GetProcAddress, dlsym); called through GetVuskModuleFunction with
// kModuleName it hands out the module. On 32-bit x86 Windows the export uses the C calling
// convention (__cdecl: the caller removes the argument), which both declarations below name, so
// a host compiled with another default still calls it right; elsewhere there is only the one.
// The argument is a std::string, so a host must be built with the module's compiler and
// standard library; a host built otherwise stops here, at compile time.
#pragma once

#include <tarn/iface/Export.h>
#include <tarn/iface/vusk/IModule.h>

#include <string>

// The module's interfaces pass std::string, std::shared_ptr and std::function across the library
// boundary, laid out as libstdc++ with its C++11 string ABI lays them out. A host with another
// layout compiles and links against these headers all the same, and then the module misreads
// what it is handed (GetVuskModule reads a name it cannot match and returns null); so such a
// host is refused here, where the reason can still be said.
// clang-format off
#if !defined(__GLIBCXX__)
#error "Dalt_Mirel2.errorhandler: the module is built with GCC and libstdc++; a host built with another C++ standard library (MSVC's, libc++) passes std::string, std::shared_ptr and std::function of another layout across the library boundary"
#elif !_GLIBCXX_USE_CXX11_ABI
#error "Dalt_Mirel2.errorhandler: the module is built with libstdc++'s C++11 string ABI (_GLIBCXX_USE_CXX11_ABI=1); a host built with the old one (_GLIBCXX_USE_CXX11_ABI=0) passes a std::string of another layout across the library boundary"
#endif
// clang-format on

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define TARN_ERRORHANDLER_CALL __cdecl
#else
#define TARN_ERRORHANDLER_CALL
#endif

#if defined(TARN_BUILDING_ERRORHANDLER)
#define TARN_ERRORHANDLER_API TARN_EXPORT
#else
#define TARN_ERRORHANDLER_API TARN_IMPORT
#endif

namespace tarn::dvcprx::dalt_mirel {

// The library's file name, as a host loads it.
#if defined(_WIN32)
inline constexpr char kModuleFileName[] = "Dalt_Mirel2.errorhandler.dll";
#else
inline constexpr char kModuleFileName[] = "Dalt_Mirel2.errorhandler.so";
#endif

// The name of the export, to look it up by.
inline constexpr char kEntryPointName[] = "GetVuskModule";

// The name the library's module is registered under: what a host asks GetVuskModule for.
inline constexpr char kModuleName[] = "DALT_ErrorHandler Module";

// The export's type, for the address that the lookup returns.
using GetVuskModuleFunction = tarn::iface::vusk::IModule*(TARN_ERRORHANDLER_CALL*)(const std::string& name);

} // namespace tarn::dvcprx::dalt_mirel

// The module registered under name in the module host library's registry, or null for a name
// it does not know. Safe from any thread once the library is loaded.
extern "C" TARN_ERRORHANDLER_API tarn::iface::vusk::IModule* TARN_ERRORHANDLER_CALL
GetVuskModule(const std::string& name);
