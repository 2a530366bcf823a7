// ErrorListCopy: the copy of an error list that a WeltErrorClient's task takes, in one heap block
// (the errors' own strings apart) and held by a plain pointer, so that the task fits
// std::function's own buffer and the copy is the only allocation of the hand-over. An empty list
// takes no block: its copy is the null pointer.
//
//   ErrorListCopy* copy = ErrorListCopy::of(errors);         // on the caller's thread
//   post([copy] { const ErrorListCopy::Owned list(copy); use(list->begin(), list->end()); });
//
// The task that holds the pointer owns the copy; a task that never runs keeps it, as it keeps
// the handler.
#pragma once

#include <tarn/iface/welt/Error.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace tarn::dvcprx::dalt_mirel {

class ErrorListCopy {
public:
    struct Release {
        void operator()(ErrorListCopy* copy) const noexcept;
    };
    using Owned = std::unique_ptr<ErrorListCopy, Release>;

    // A copy of errors, or null for an empty list.
    static ErrorListCopy* of(const std::vector<tarn::iface::welt::Error>& errors);

    const tarn::iface::welt::Error* begin() const;
    const tarn::iface::welt::Error* end() const;

    ErrorListCopy(const ErrorListCopy&) = delete;
    ErrorListCopy& operator=(const ErrorListCopy&) = delete;

private:
    explicit ErrorListCopy(std::size_t count) : mCount(count) {}
    ~ErrorListCopy() = default;

    tarn::iface::welt::Error* errors();

    std::size_t mCount;
};

} // namespace tarn::dvcprx::dalt_mirel
