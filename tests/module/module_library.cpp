#include "module_library.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#endif

namespace tarn::test {

#if defined(_WIN32)

namespace {

HMODULE handleOf(void* handle) {
    return static_cast<HMODULE>(handle);
}

// Reads the export directory of the image as the loader mapped it: every address in it is
// relative to the image's base.
std::vector<std::string> exportTable(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0) {
        return {};
    }
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    std::vector<std::string> result;
    for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
        result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
    }
    // Exports by ordinal only have no name; count them so that none goes unnoticed.
    for (DWORD i = directory->NumberOfNames; i < directory->NumberOfFunctions; ++i) {
        result.emplace_back("<ordinal>");
    }
    return result;
}

} // namespace

std::string ModuleLibrary::fileName() {
    return "Dalt_Mirel2.errorhandler.dll";
}

void ModuleLibrary::load() {
    if (mHandle != nullptr) {
        return;
    }
    // Like the host: the bare file name, which Windows looks up in the executable's folder first.
    mHandle = LoadLibraryA(fileName().c_str());
    if (mHandle == nullptr) {
        throw std::runtime_error("LoadLibraryA(" + fileName() + ") failed, error " +
                                 std::to_string(GetLastError()));
    }
}

void ModuleLibrary::unload() {
    if (mHandle == nullptr) {
        return;
    }
    FreeLibrary(handleOf(mHandle));
    mHandle = nullptr;
}

ModuleLibrary::GetVuskModuleFunction ModuleLibrary::getVuskModule() const {
    // Through the generic function type, which the compiler accepts as a cast between functions.
    return reinterpret_cast<GetVuskModuleFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(handleOf(mHandle), "GetVuskModule")));
}

std::vector<std::string> ModuleLibrary::exportedNames() const {
    return exportTable(handleOf(mHandle));
}

#else

namespace {

std::string executableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        throw std::runtime_error("cannot read /proc/self/exe");
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

std::string libraryPath() {
    return executableFolder() + ModuleLibrary::fileName();
}

template <class T> const T& at(const std::string& image, std::size_t offset) {
    if (offset + sizeof(T) > image.size()) {
        throw std::runtime_error("truncated ELF file");
    }
    return *reinterpret_cast<const T*>(image.data() + offset);
}

// Reads the dynamic symbol table from the file: the symbols that other objects can bind to are
// the defined ones that are not local.
std::vector<std::string> dynamicSymbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto& header = at<ElfW(Ehdr)>(image, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        throw std::runtime_error(path + " is not an ELF file");
    }
    std::vector<std::string> result;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto& section = at<ElfW(Shdr)>(image, header.e_shoff + i * header.e_shentsize);
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        const auto& strings = at<ElfW(Shdr)>(image, header.e_shoff + section.sh_link * header.e_shentsize);
        for (std::size_t offset = 0; offset < section.sh_size; offset += sizeof(ElfW(Sym))) {
            const auto& symbol = at<ElfW(Sym)>(image, section.sh_offset + offset);
            const unsigned binding = symbol.st_info >> 4; // ELF32_ST_BIND and ELF64_ST_BIND alike
            if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL) {
                continue;
            }
            result.emplace_back(image.c_str() + strings.sh_offset + symbol.st_name);
        }
    }
    return result;
}

} // namespace

std::string ModuleLibrary::fileName() {
    return "Dalt_Mirel2.errorhandler.so";
}

void ModuleLibrary::load() {
    if (mHandle != nullptr) {
        return;
    }
    mHandle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    }
}

void ModuleLibrary::unload() {
    if (mHandle == nullptr) {
        return;
    }
    dlclose(mHandle);
    mHandle = nullptr;
}

ModuleLibrary::GetVuskModuleFunction ModuleLibrary::getVuskModule() const {
    return reinterpret_cast<GetVuskModuleFunction>(dlsym(mHandle, "GetVuskModule"));
}

std::vector<std::string> ModuleLibrary::exportedNames() const {
    return dynamicSymbols(libraryPath());
}

#endif

ModuleLibrary::~ModuleLibrary() {
    unload();
}

void keepUntilExit(std::shared_ptr<void> object) {
    static std::mutex mutex;
    // Never destroyed: its elements must not be released at exit either.
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    const std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(object));
}

} // namespace tarn::test
