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

// The fatal records of an access that Inner refuses.
inline constexpr char unboundInnerData[] = "The inner data is not associated with an active object.";
inline constexpr char wrongThreadAccess[] = "Illegal access: active object thread required";

template <class T> class Inner {
public:
    explicit Inner(std::shared_ptr<IActiveObject> activeObject)
        : mActiveObject(std::move(activeObject)), mData() {}
    Inner(const Inner&) = delete;
    Inner& operator=(const Inner&) = delete;

    T& get() {
        TARN_LANG_FUNCTION_NAME(getFunction);
        if (!mActiveObject) {
            TARN_FATAL(unboundInnerData);
            tarn::lang::Assertion::fatal(tarn::lang::traceComponent, __FILE__, getFunction.text, __LINE__,
                                         unboundInnerData);
        }
        if (!mActiveObject->isActiveObjectThread()) {
            TARN_FATAL(wrongThreadAccess);
            tarn::lang::Assertion::fatal(tarn::lang::traceComponent, __FILE__, getFunction.text, __LINE__,
                                         wrongThreadAccess);
        }
        return mData;
    }

private:
    std::shared_ptr<IActiveObject> mActiveObject;
    T mData;
};

} // namespace tarn::iface::ao
