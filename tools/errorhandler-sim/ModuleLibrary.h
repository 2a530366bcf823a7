// The module library, loaded by file name at run time and never linked.
//
// Loading runs the library's static initialisers, which register its module with the module
// host library; the export GetVuskModule then finds the module by name. Unloading runs the
// static destructors. Everything the library handed out must be released before it is unloaded.
#pragma once

#include <tarn/iface/vusk/IModule.h>

#include <memory>
#include <string>

namespace tarn::sim {

class ModuleLibrary {
public:
    // Loads the library; null with the reason in error when it cannot be loaded or lacks the
    // export.
    static std::unique_ptr<ModuleLibrary> load(const std::string& path, std::string& error);

    using GetVuskModule = iface::vusk::IModule* (*)(const std::string&);

    // Takes over a loaded library and its export; load is the way to get both.
    ModuleLibrary(void* handle, GetVuskModule entry);
    ~ModuleLibrary(); // unloads
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // What the library's GetVuskModule returns for the name.
    iface::vusk::IModule* getModule(const std::string& name) const;

    // The module library installed beside the running program, or else in a release's bin/.
    static std::string besideProgram();

private:
    void* mHandle;
    GetVuskModule mEntry;
};

} // namespace tarn::sim
