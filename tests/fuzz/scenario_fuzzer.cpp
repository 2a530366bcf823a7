// Runs arbitrary bytes as a scenario through the simulator's interpreter, with the real module
// library loaded into the platform stand-ins, and fails on a crash, a sanitizer report or an
// assertion report. Each input runs on a freshly loaded library, which is unloaded at its end, as
// errorhandler-sim does with one scenario.
//
// The commands are carried out by the simulator's own ModuleCommands; only the library's loading
// differs from the simulator's SimulatedHost. The simulator keeps a library mapped after its
// unload under the leak checker, which would hand every input after the first the module of the
// one before; and libFuzzer reads and clears the coverage counters of every library it has seen,
// between the inputs, so a library must not stay unmapped. Here the library is therefore unloaded after each
// input and loaded again at once, with the counters of the finished input carried over.
//
// Leaks are not checked here: the handlers that the runs leave behind by design were made by code
// that is unloaded by the time the leak checker could look, so it cannot tell them by their
// functions (and the library is not always loaded at the same address again). The leak checks of
// whole runs are tests/sanitizers'.
//
// A handler whose machine was created stays alive after the unload (it and its machine hold each
// other), and with it its active object. So that such runs do not leave a thread behind each,
// every active object the module asks for shares the one thread of a single runtime object; the
// module runs on the real runtime all the same, and only one module is loaded at a time.
#include "Interpreter.h"
#include "ModuleCommands.h"
#include "Recorder.h"
#include "StandInObservers.h"

#include <fen_rask_host.h>
#include <tarn/hostkit/ActiveObjectWatch.h>
#include <tarn/hostkit/ModuleLibrary.h>
#include <tarn/iface/vusk/IModule.h>

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "scenario fuzzer: %s\n", what.c_str());
    std::abort();
}

// Where the library's coverage counters lie, relative to its load address: the section that the
// compiler's coverage instrumentation fills, found in the file's section headers.
struct CounterSection {
    std::uintptr_t offset = 0;
    std::size_t size = 0;
};

CounterSection counterSection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (file.size() < sizeof header) {
        fail("cannot read " + path);
    }
    std::memcpy(&header, file.data(), sizeof header);
    const auto section = [&file, &header](std::size_t index) {
        Elf64_Shdr entry;
        std::memcpy(&entry, file.data() + header.e_shoff + index * sizeof entry, sizeof entry);
        return entry;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr entry = section(index);
        if (std::strcmp(file.data() + names.sh_offset + entry.sh_name, "__sancov_cntrs") == 0) {
            return {entry.sh_addr, entry.sh_size};
        }
    }
    return {};
}

std::uintptr_t loadAddress(const char* fileName) {
    struct Search {
        const char* name;
        std::uintptr_t address;
    } search{fileName, 0};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Search*>(data);
            if (std::strstr(info->dlpi_name, wanted.name) == nullptr) {
                return 0;
            }
            wanted.address = info->dlpi_addr;
            return 1;
        },
        &search);
    return search.address;
}

// The module library, loaded afresh for each input, with the watch that sees the active object
// it creates while it loads.
class ModuleLoader {
public:
    ModuleLoader() : mPath(tarn::hostkit::ModuleLibrary::besideProgram()), mCounters(counterSection(mPath)) {
        load();
        mAddress = loadAddress("Dalt_Mirel2.errorhandler");
    }

    tarn::hostkit::ActiveObjectWatch& activeObjects() { return mActiveObjects; }
    tarn::iface::vusk::IModule* module() const { return mModule; }

    // Unloads the library and loads it afresh for the next input, keeping the counters of this one.
    void reload() {
        const std::vector<std::uint8_t> saved(counters(), counters() + mCounters.size);
        mActiveObjects.release();
        mModule = nullptr;
        mLibrary.reset();
        load();
        const std::uintptr_t address = loadAddress("Dalt_Mirel2.errorhandler");
        if (address != mAddress) {
            keepOldCountersMapped();
            mAddress = address;
        }
        std::memcpy(counters(), saved.data(), saved.size());
    }

private:
    void load() {
        std::string error;
        mLibrary = tarn::hostkit::ModuleLibrary::load(mPath, error);
        if (!mLibrary) {
            fail(error);
        }
        mModule = mLibrary->getModule(tarn::dvcprx::dalt_mirel::kModuleName);
        if (mModule == nullptr) {
            fail("no module DALT_ErrorHandler Module in " + mPath);
        }
    }

    std::uint8_t* counters() const { return reinterpret_cast<std::uint8_t*>(mAddress + mCounters.offset); }

    // The loader put the library elsewhere (now and then it does). libFuzzer has taken it for a
    // new library and goes on clearing and reading the counters of the old one too: fresh memory
    // where they were keeps those accesses harmless.
    void keepOldCountersMapped() const {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t start = (mAddress + mCounters.offset) / page * page;
        const std::uintptr_t end = (mAddress + mCounters.offset + mCounters.size + page - 1) / page * page;
        void* const wanted = reinterpret_cast<void*>(start);
        if (mmap(wanted, end - start, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) != wanted) {
            fail("the module library moved and its old coverage counters cannot be kept mapped");
        }
    }

    // Every active object the module asks for runs on one thread of the watch's (see above).
    tarn::hostkit::ActiveObjectWatch mActiveObjects{tarn::hostkit::ActiveObjectWatch::Keeping::UntilReleased,
                                                    tarn::hostkit::ActiveObjectWatch::Threads::OneShared};
    std::string mPath;
    CounterSection mCounters;
    std::uintptr_t mAddress = 0;
    std::unique_ptr<tarn::hostkit::ModuleLibrary> mLibrary;
    tarn::iface::vusk::IModule* mModule = nullptr;
};

// Never destroyed: at exit the stand-ins' own statics may be gone before it.
ModuleLoader* gLoader = nullptr;

} // namespace

extern "C" const char* __lsan_default_options() {
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gLoader = new ModuleLoader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarn::sim;
    fen::rask::setLevels("none");
    {
        Recorder recorder(nullptr);
        const StandInObservers observers(recorder, false, [] { fail("assertion report"); });
        ModuleCommands session(gLoader->activeObjects(), recorder);
        session.attach(gLoader->module());
        std::ostream nowhere(nullptr);
        Interpreter interpreter(session, recorder, "fuzz input", nowhere);
        interpreter.run(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    gLoader->reload();
    return 0;
}
