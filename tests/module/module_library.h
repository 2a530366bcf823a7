// Loads the module library at run time, the way the module host does: by file name, from the
// folder of the running executable, and finds its export GetVuskModule by name.
//
// Used by the tests that drive the module as its host would. They do not link the library;
// they link the platform libraries that it imports, so that both share one module registry,
// one active-object runtime, one error service and one connector.
#pragma once

#include <tarn/iface/vusk/IModule.h>

#include <memory>
#include <string>
#include <vector>

namespace tarn::test {

class ModuleLibrary {
public:
    using GetVuskModuleFunction = tarn::iface::vusk::IModule* (*)(const std::string& name);

    // "Dalt_Mirel2.errorhandler.dll" or "Dalt_Mirel2.errorhandler.so".
    static std::string fileName();

    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // Loads the library (its static module object is built now); throws std::runtime_error with
    // the loader's reason when it cannot.
    void load();
    // Unloads it (the module object is destroyed now); does nothing when not loaded.
    void unload();
    bool loaded() const { return mHandle != nullptr; }

    // The export looked up by name; null when the library has no such export.
    GetVuskModuleFunction getVuskModule() const;

    // The names in the library's table of exported symbols: the export table of the DLL, or
    // the defined global symbols of the shared object's dynamic symbol table.
    std::vector<std::string> exportedNames() const;

private:
    void* mHandle = nullptr;
};

// Keeps an object made by the library until the process ends. The error handler outlives the
// library by design (its state machine holds it), and so does whatever else holds it, such as
// the server that the connector held: once the library is gone such an object must never be
// released, since its destructor went with the library. Kept here, it also stays reachable for
// the leak checker.
void keepUntilExit(std::shared_ptr<void> object);

} // namespace tarn::test
