// The runtime's object factory, and the factory a host installed in its place.
#include "ActiveObject.h"

#include <tarn/iface/ao/ActiveObjectHost.h>
#include <tarn/iface/standin/Installed.h>

namespace tarn::iface::ao {

namespace {

class RuntimeFactory : public IObjectFactory {
public:
    std::string runtimeName() const override { return "tarn.ao"; }
    std::shared_ptr<IActiveObject> createActiveObject(const std::string& name) override {
        // Every object gets the same Runtime, so its tasks count in the one pending total that
        // waitUntilIdle watches.
        return std::make_shared<detail::ActiveObject>(detail::runtime(), name);
    }
};

standin::Installed<IObjectFactory>& installedFactory() {
    static standin::Installed<IObjectFactory> slot;
    return slot;
}

std::shared_ptr<IObjectFactory> runtimeFactory() {
    static const std::shared_ptr<IObjectFactory> factory = std::make_shared<RuntimeFactory>();
    return factory;
}

} // namespace

std::shared_ptr<IObjectFactory> IObjectFactory::GetObjectFactory() {
    // The function is passed uncalled, so the runtime's own factory is made only once something
    // calls it.
    return installedFactory().getOr(runtimeFactory);
}

void setObjectFactory(std::shared_ptr<IObjectFactory> factory) {
    // Only later lookups are affected: objects already created keep their worker and thread.
    installedFactory().install(std::move(factory));
}

} // namespace tarn::iface::ao
