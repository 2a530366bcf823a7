/*
 * Loads the module's shared library, looks up its entry point and lists the names it exports, on
 * Windows and on ELF systems. The platform section supplies the same small set of helpers for
 * both, and the class below is written against them. load() reports a failure through its error
 * text, while loadBesideProgram() turns it into an exception. A ModuleLibrary owns the handle and
 * closes it on destruction, so nothing obtained from the library may be used after that unless it
 * is kept mapped.
 */
#include <tarn/hostkit/ModuleLibrary.h>

#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#endif

#include <cstdint>
#include <fstream>
#include <vector>

namespace tarn::hostkit {

namespace {

using dvcprx::dalt_mirel::kModuleFileName;

#if defined(_WIN32)

HMODULE handleOf(void* handle) {
    return static_cast<HMODULE>(handle);
}

// The system's text for an error code, without its line end, and the code.
std::string systemErrorText(DWORD code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the pointer
    // passed as the buffer, hence the cast. On failure the length is 0 and text stays null, which
    // LocalFree accepts.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message(text != nullptr ? text : "", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    // The code is given even when the system has no text: code 126 then yields just "(error 126)".
    return message + (message.empty() ? "" : " ") + "(error " + std::to_string(code) + ")";
}

// No leak checker runs on Windows: the library is always unmapped.
void* openLibrary(const std::string& path, Unloading, std::string& error) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = systemErrorText(GetLastError());
    }
    return reinterpret_cast<void*>(handle);
}

void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(handleOf(handle), name));
}

void closeLibrary(void* handle) {
    FreeLibrary(handleOf(handle));
}

std::string programPath() {
    std::vector<char> buffer(32768);
    // The returned length leaves out the terminator; a failure returns 0 and so an empty path.
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::string(buffer.data(), length);
}

// Reads the export directory of the image as the loader mapped it: every address in it is
// relative to the image's base.
std::vector<std::string> exportTable(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means that the image has no export directory; base + 0 would read the DOS
    // header as one.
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

#else

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The feature
// test sits in a nested #if because a compiler without __has_feature could not parse it on the
// outer line.
#define TARN_HOSTKIT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_HOSTKIT_LEAK_CHECKED 1
#endif
#endif

#if defined(TARN_HOSTKIT_LEAK_CHECKED)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

int openFlags(Unloading unloading) {
    // RTLD_NODELETE keeps the code mapped after dlclose, so that a leak report at exit can still
    // name the library's functions. Outside sanitizer builds the caller's wish has no effect.
    const bool keepMapped = kLeakChecked && unloading == Unloading::KeepsMappedForLeakChecker;
    // RTLD_NOW resolves undefined functions at once, so a missing one fails the load here and not
    // a later call.
    return RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0);
}

void* openLibrary(const std::string& path, Unloading unloading, std::string& error) {
    void* handle = dlopen(path.c_str(), openFlags(unloading));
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
    // readlink writes no terminator, so the string is built from the length. On failure the path
    // is empty, and besideProgram() then falls back to the bare file name.
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// The reference points into the image, which must stay alive and unchanged while it is used. A
// 64-bit ELF header takes 64 bytes, so a file of 63 bytes throws at offset 0.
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
    // A file that cannot be opened gives an empty image, which the first at() reports as
    // truncated.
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
        // For a symbol table, sh_link is the index of the section that holds its names.
        const std::size_t stringsIndex = section.sh_link;
        const auto& strings = at<ElfW(Shdr)>(image, header.e_shoff + stringsIndex * header.e_shentsize);
        for (std::size_t offset = 0; offset < section.sh_size; offset += sizeof(ElfW(Sym))) {
            const auto& symbol = at<ElfW(Sym)>(image, section.sh_offset + offset);
            // The upper four bits hold the binding: 0x12 gives 1, a global symbol, and the lower 2
            // marks a function.
            const unsigned binding = symbol.st_info >> 4; // ELF32_ST_BIND and ELF64_ST_BIND alike
            if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL) {
                continue;
            }
            // st_name is an offset into the string section, where each name ends in a null
            // character.
            result.emplace_back(image.c_str() + strings.sh_offset + symbol.st_name);
        }
    }
    return result;
}

#endif

} // namespace

std::string ModuleLibrary::fileName() {
    return kModuleFileName;
}

// In a build the module sits beside the program; in a release the program lives in desk/ and
// the module in bin/ beside that folder.
std::string ModuleLibrary::besideProgram() {
    const std::string program = programPath();
    const std::size_t slash = program.find_last_of("/\\");
    if (slash == std::string::npos) {
        return kModuleFileName;
    }
    const std::string folder = program.substr(0, slash + 1);
    const std::string separator(1, program[slash]); // LoadLibrary wants backslashes
    const std::string beside = folder + kModuleFileName;
    const std::string released = folder + ".." + separator + "bin" + separator + kModuleFileName;
    // The neighbour wins when both files exist. When neither does, its path is returned too, so
    // the load error names the place looked at first. For a program in /x/desk/ the second
    // candidate is in /x/desk/../bin/.
    return !std::ifstream(beside) && std::ifstream(released) ? released : beside;
}

// Returns null and fills error on failure; on success error is left as it was.
std::unique_ptr<ModuleLibrary> ModuleLibrary::load(const std::string& path, std::string& error,
                                                   Unloading unloading) {
    std::string reason;
    void* handle = openLibrary(path, unloading, reason);
    if (handle == nullptr) {
        error = "cannot load the module library " + path + ": " + reason;
        return nullptr;
    }
    void* symbol = findSymbol(handle, dvcprx::dalt_mirel::kEntryPointName);
    if (symbol == nullptr) {
        // No ModuleLibrary owns the handle yet, so it has to be closed here.
        closeLibrary(handle);
        error = "the module library " + path + " has no export GetVuskModule";
        return nullptr;
    }
    // The export is a plain function; casting through an integer keeps the conversion defined.
    const auto function = reinterpret_cast<GetVuskModule>(reinterpret_cast<std::uintptr_t>(symbol));
    return std::make_unique<ModuleLibrary>(path, handle, function);
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::loadBesideProgram(Unloading unloading) {
    std::string error;
    auto library = load(besideProgram(), error, unloading);
    if (!library) {
        throw std::runtime_error(error);
    }
    return library;
}

// Takes over the handle, which the destructor closes; the caller must not close it as well.
ModuleLibrary::ModuleLibrary(std::string path, void* handle, GetVuskModule getVuskModule)
    : mPath(std::move(path)), mHandle(handle), mEntry(getVuskModule) {}

ModuleLibrary::~ModuleLibrary() {
    closeLibrary(mHandle);
}

std::vector<std::string> ModuleLibrary::exportedNames() const {
#if defined(_WIN32)
    return exportTable(handleOf(mHandle));
#else
    // Reads the file again, not the mapped image, so the file must still be at mPath; a truncated
    // or foreign file throws.
    return dynamicSymbols(mPath);
#endif
}

} // namespace tarn::hostkit
