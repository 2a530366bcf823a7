// The block of an ErrorListCopy: the count, then the errors, each constructed in place.
#include "errorlist.h"

#include <new>

namespace tarn::dvcprx::dalt_mirel {

namespace welt = tarn::iface::welt;

namespace {

// Where the errors begin: past the count, at the errors' alignment.
constexpr std::size_t errorsOffset =
    (sizeof(ErrorListCopy) + alignof(welt::Error) - 1) / alignof(welt::Error) * alignof(welt::Error);

} // namespace

ErrorListCopy* ErrorListCopy::of(const std::vector<welt::Error>& errors) {
    if (errors.empty()) {
        return nullptr;
    }
    static_assert(alignof(welt::Error) <= alignof(std::max_align_t));
    void* block = ::operator new(errorsOffset + errors.size() * sizeof(welt::Error));
    auto* copy = new (block) ErrorListCopy(0);
    // mCount counts the errors made so far, so that a copy that throws midway frees what it made.
    try {
        for (const welt::Error& error : errors) {
            new (copy->errors() + copy->mCount) welt::Error(error);
            ++copy->mCount;
        }
    } catch (...) {
        Release()(copy);
        throw;
    }
    return copy;
}

void ErrorListCopy::Release::operator()(ErrorListCopy* copy) const noexcept {
    if (copy == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < copy->mCount; ++i) {
        copy->errors()[i].~Error();
    }
    copy->~ErrorListCopy();
    ::operator delete(copy);
}

const welt::Error* ErrorListCopy::begin() const {
    return reinterpret_cast<const welt::Error*>(reinterpret_cast<const unsigned char*>(this) + errorsOffset);
}

const welt::Error* ErrorListCopy::end() const {
    return begin() + mCount;
}

welt::Error* ErrorListCopy::errors() {
    return reinterpret_cast<welt::Error*>(reinterpret_cast<unsigned char*>(this) + errorsOffset);
}

} // namespace tarn::dvcprx::dalt_mirel
