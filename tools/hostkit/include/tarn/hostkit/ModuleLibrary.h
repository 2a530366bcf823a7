// The module library, loaded by file name at run time and never linked, as a host loads it.
//
// Loading runs the library's static initialisers, which register its module with the module
// host library and create its active object; the export GetVuskModule then finds the module by
// name. Unloading runs the static destructors, so whatever the library handed out must be let go
// of before, or kept for good (KeepUntilExit.h).
#pragma once

#include <ModuleEntry.h>

#include <memory>
#include <string>
#include <vector>

namespace tarn::hostkit {

// What unloading does.
enum class Unloading {
    // The library is unmapped: loading it again runs its static initialisers afresh.
    Unmaps,
    // Under a leak checker the library stays mapped until the process ends, when its static
    // destructors run. The error handler and its state machine hold each other by design and
    // outlive the module's reference to them; so the module object still refers to them when
    // the checker looks, and the library's code can be named in a report. Without a leak checker
    // the library is unmapped.
    KeepsMappedForLeakChecker,
};

class ModuleLibrary {
public:
    using GetVuskModule = dvcprx::dalt_mirel::GetVuskModuleFunction;

    // "Dalt_Mirel2.errorhandler.dll" or "Dalt_Mirel2.errorhandler.so".
    static std::string fileName();
    // The module library in the folder of the running program, or else in a release's bin/.
    static std::string besideProgram();

    // Loads the library at path; null with the reason in error when it cannot be loaded or
    // lacks the export GetVuskModule.
    static std::unique_ptr<ModuleLibrary> load(const std::string& path, std::string& error,
                                               Unloading unloading = Unloading::Unmaps);
    // Loads the library beside the program; throws std::runtime_error with the reason.
    static std::unique_ptr<ModuleLibrary> loadBesideProgram(Unloading unloading = Unloading::Unmaps);

    // Takes over a loaded library and its export; load is the way to get both.
    ModuleLibrary(std::string path, void* handle, GetVuskModule getVuskModule);
    ~ModuleLibrary(); // unloads
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& path() const { return mPath; }
    GetVuskModule entry() const { return mEntry; }
    // What the library's GetVuskModule returns for the name.
    iface::vusk::IModule* getModule(const std::string& name) const { return mEntry(name); }

    // The names in the library's table of exported symbols: the export table of the DLL, or
    // the defined global symbols of the shared object's dynamic symbol table.
    std::vector<std::string> exportedNames() const;

private:
    std::string mPath;
    void* mHandle;
    GetVuskModule mEntry;
};

} // namespace tarn::hostkit
