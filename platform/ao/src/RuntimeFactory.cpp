// The runtime's object factory, and the factory a host installed in its place.
#include "ActiveObject.h"

#include <tarn/iface/ao/ActiveObjectHost.h>

namespace tarn::iface::ao {

namespace {

class RuntimeFactory : public IObjectFactory {
public:
    std::string runtimeName() const override { return "tarn.ao"; }
    std::shared_ptr<IActiveObject> createActiveObject(const std::string& name) override {
        return std::make_shared<detail::ActiveObject>(detail::runtime(), name);
    }
};

struct FactorySlot {
    std::mutex mutex;
    std::shared_ptr<IObjectFactory> installed;
};

FactorySlot& factorySlot() {
    static FactorySlot slot;
    return slot;
}

std::shared_ptr<IObjectFactory> runtimeFactory() {
    static const std::shared_ptr<IObjectFactory> factory = std::make_shared<RuntimeFactory>();
    return factory;
}

} // namespace

std::shared_ptr<IObjectFactory> IObjectFactory::GetObjectFactory() {
    {
        FactorySlot& slot = factorySlot();
        const std::lock_guard<std::mutex> lock(slot.mutex);
        if (slot.installed) {
            return slot.installed;
        }
    }
    return runtimeFactory();
}

void setObjectFactory(std::shared_ptr<IObjectFactory> factory) {
    FactorySlot& slot = factorySlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    slot.installed = std::move(factory);
}

} // namespace tarn::iface::ao
