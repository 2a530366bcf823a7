// Inner data tied to an active object: the record is handed out on that object's thread only.
//
// An object keeps its mutable state in an InnerData record behind an Inner<InnerData> bound to
// its own active object, and reaches the record only through get() from tasks posted there; no
// lock guards it. get() checks on every call that the record has an active object and that the
// caller runs on its thread. A failed check is a programming error: the fatal record is written
// first, then the process ends through the assertion service, since the caller has no way to go
// on without the data.
#pragma once

#include "tarnlang_function_name.h"
#include "tarnlang_trace.h"

#include <tarn/iface/ao/IActiveObject.h>
#include <tarn/lang/Assertion.h>

#include <memory>
#include <utility>

namespace tarn::iface::ao {

template <class T> class Inner {
public:
    explicit Inner(std::shared_ptr<IActiveObject> activeObject)
        : mActiveObject(std::move(activeObject)), mData() {}
    Inner(const Inner&) = delete;
    Inner& operator=(const Inner&) = delete;

    T& get() {
        TARN_LANG_FUNCTION_NAME(getFunction);
        if (!mActiveObject) {
            static constexpr char unbound[] = "The inner data is not associated with an active object.";
            TARN_FATAL(unbound);
            tarn::lang::Assertion::fatal(tarn::lang::traceComponent, __FILE__, getFunction.text, __LINE__,
                                         unbound);
        }
        if (!mActiveObject->isActiveObjectThread()) {
            static constexpr char wrongThread[] = "Illegal access: active object thread required";
            TARN_FATAL(wrongThread);
            tarn::lang::Assertion::fatal(tarn::lang::traceComponent, __FILE__, getFunction.text, __LINE__,
                                         wrongThread);
        }
        return mData;
    }

private:
    std::shared_ptr<IActiveObject> mActiveObject;
    T mData;
};

} // namespace tarn::iface::ao
