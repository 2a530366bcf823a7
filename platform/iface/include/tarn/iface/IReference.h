// Root of every interface that is handed between components by shared reference.
#pragma once

namespace tarn::iface {

class IReference {
public:
    virtual ~IReference() = default;
};

} // namespace tarn::iface
