#include "ModuleLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <fstream>
#include <vector>

namespace tarn::sim {

namespace {

#if defined(_WIN32)
constexpr const char* kFileName = "Dalt_Mirel2.errorhandler.dll";

void* openLibrary(const std::string& path, std::string& error) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = "error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(handle);
}

void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

std::string programPath() {
    std::vector<char> buffer(32768);
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::string(buffer.data(), length);
}
#else
constexpr const char* kFileName = "Dalt_Mirel2.errorhandler.so";

#if defined(__SANITIZE_ADDRESS__)
#define TARN_SIM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_SIM_LEAK_CHECKED 1
#endif
#endif

// The error handler and its state machine hold each other by design and outlive the module's
// reference to them. Under the leak checker the library therefore stays mapped until the
// process ends (its static destructors then run at exit), so that the module object still
// refers to them when the checker looks, and its code can be named in a report.
#if defined(TARN_SIM_LEAK_CHECKED)
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

void* openLibrary(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), kOpenFlags);
    if (handle == nullptr) {
        error = dlerror();
    }
    return handle;
}

void* findSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void closeLibrary(void* handle) {
    dlclose(handle);
}

std::string programPath() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}
#endif

} // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::load(const std::string& path, std::string& error) {
    std::string reason;
    void* handle = openLibrary(path, reason);
    if (handle == nullptr) {
        error = "cannot load the module library " + path + ": " + reason;
        return nullptr;
    }
    void* entry = findSymbol(handle, "GetVuskModule");
    if (entry == nullptr) {
        closeLibrary(handle);
        error = "the module library " + path + " has no export GetVuskModule";
        return nullptr;
    }
    // The export is a plain function; casting through an integer keeps the conversion defined.
    const auto function = reinterpret_cast<GetVuskModule>(reinterpret_cast<std::uintptr_t>(entry));
    return std::make_unique<ModuleLibrary>(handle, function);
}

ModuleLibrary::ModuleLibrary(void* handle, GetVuskModule entry) : mHandle(handle), mEntry(entry) {}

ModuleLibrary::~ModuleLibrary() {
    closeLibrary(mHandle);
}

iface::vusk::IModule* ModuleLibrary::getModule(const std::string& name) const {
    return mEntry(name);
}

// In a build the module sits beside the program; in a release the program lives in desk/ and
// the module in bin/ beside that folder.
std::string ModuleLibrary::besideProgram() {
    const std::string program = programPath();
    const std::size_t slash = program.find_last_of("/\\");
    if (slash == std::string::npos) {
        return kFileName;
    }
    const std::string folder = program.substr(0, slash + 1);
    const std::string separator(1, program[slash]); // LoadLibrary wants backslashes
    const std::string beside = folder + kFileName;
    const std::string released = folder + ".." + separator + "bin" + separator + kFileName;
    return !std::ifstream(beside) && std::ifstream(released) ? released : beside;
}

} // namespace tarn::sim
