// The module library's entry point, as a host finds it.
//
// A host loads the library by its file name and looks up its one export, GetVuskModule, by its
// undecorated C name (GetProcAddress, dlsym); called through GetVuskModuleFunction with
// kModuleName it hands out the module. On 32-bit x86 Windows the export uses the C calling
// convention (__cdecl: the caller removes the argument), which both declarations below name, so
// a host compiled with another default still calls it right; elsewhere there is only the one.
// The argument is a std::string, so a host must be built with the module's compiler and
// standard library.
#pragma once

#include <tarn/iface/Export.h>
#include <tarn/iface/vusk/IModule.h>

#include <string>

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
