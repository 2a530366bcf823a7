/*
 * Replaces the global allocation operators so that allocations can be counted. The forms of
 * operator new end in one of two helpers, which add to a shared counter while a flag is on and
 * then take memory from the C heap. The throwing forms turn a null result into bad_alloc, the
 * nothrow forms pass it on, and the delete forms hand the block to free without counting.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarn::bench::heap {

namespace {

// Operator new can run before main, while other static objects are being built. These atomics are
// initialised at compile time, so they are usable even then.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* allocate(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which the throwing operator would take for exhausted memory, so
    // an empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 give 163 / 64 * 64 = 128. A size of 0 rounds to 0 and is raised to
    // one full alignment below.
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

} // namespace

void startCounting() {
    // The count is cleared before the flag goes up; the other way round, an allocation made in
    // between would be counted and then wiped.
    gAllocations.store(0);
    gCounting.store(true);
}

long stopCounting() {
    // A thread that has already seen the flag up can still add its allocation after the count is
    // read, so the measured work has to be finished before this call.
    gCounting.store(false);
    return gAllocations.load();
}

} // namespace tarn::bench::heap

// The replacements must be visible to the other binaries of the process, whatever the default
// visibility of the build.
#define TARN_BENCH_REPLACEMENT __attribute__((visibility("default")))

using tarn::bench::heap::allocate;
using tarn::bench::heap::allocateAligned;

TARN_BENCH_REPLACEMENT void* operator new(std::size_t size) {
    if (void* block = allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

TARN_BENCH_REPLACEMENT void* operator new[](std::size_t size) {
    // Forwards to the scalar form, which does the counting, so an array allocation counts once.
    return operator new(size);
}

TARN_BENCH_REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

TARN_BENCH_REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

TARN_BENCH_REPLACEMENT void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* block = allocateAligned(size, alignment)) {
        return block;
    }
    throw std::bad_alloc();
}

TARN_BENCH_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}

TARN_BENCH_REPLACEMENT void* operator new(std::size_t size, std::align_val_t alignment,
                                          const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

TARN_BENCH_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t alignment,
                                            const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block) noexcept {
    // Blocks from malloc and from aligned_alloc are both released by free, so the delete forms
    // need neither the size nor the alignment they are given.
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}

TARN_BENCH_REPLACEMENT void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
