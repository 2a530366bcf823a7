// The pool behind ChartAllocator: a fixed arena of equal blocks in the binary's own static
// storage, with a free list under a spin lock.
//
// Everything here is constant-initialised and trivially destructible, so the pool needs no
// start-up, runs no destructor when the library unloads and leaves nothing behind: its memory
// goes with the binary. A chart's live blocks are few (the events of one delivery, the active
// states), so a full arena is a fault of the traffic, not of the design; it falls back to the
// heap rather than failing.
#include "tarnlang_chart_allocator.h"

#include <boost/config.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <thread>

namespace tarn::lang::chart_pool {
namespace {

// Room for the largest of the module's states and events and for an event queue's node.
constexpr std::size_t blockBytes = 128;
constexpr std::size_t blockCount = 1024;

union Block {
    Block* next;
    alignas(std::max_align_t) unsigned char bytes[blockBytes];
};

Block arena[blockCount];
// Blocks given back; then the arena's blocks never handed out, from firstUnused on.
Block* freeList = nullptr;
std::size_t firstUnused = 0;
std::atomic_flag busy = ATOMIC_FLAG_INIT;

// Out of line, so that taking the lock uncontended stays a few instructions.
BOOST_NOINLINE void waitForPool() {
    do {
        std::this_thread::yield();
    } while (busy.test_and_set(std::memory_order_acquire));
}

// Uncontended in a chart driven from one thread: one exchange and one store.
class SpinLock {
public:
    SpinLock() {
        if (busy.test_and_set(std::memory_order_acquire)) {
            waitForPool();
        }
    }
    ~SpinLock() { busy.clear(std::memory_order_release); }
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;
};

Block* takeBlock() {
    const SpinLock lock;
    if (Block* block = freeList) {
        freeList = block->next;
        return block;
    }
    if (firstUnused < blockCount) {
        return &arena[firstUnused++];
    }
    return nullptr;
}

bool inArena(const void* object) {
    const auto* block = static_cast<const Block*>(object);
    const std::less<const Block*> before;
    return !before(block, arena) && before(block, arena + blockCount);
}

} // namespace

void* allocate(std::size_t bytes) {
    if (bytes <= blockBytes) {
        if (Block* block = takeBlock()) {
            return block->bytes;
        }
    }
    return ::operator new(bytes);
}

void deallocate(void* object) noexcept {
    if (!inArena(object)) {
        ::operator delete(object);
        return;
    }
    auto* block = static_cast<Block*>(object);
    const SpinLock lock;
    block->next = freeList;
    freeList = block;
}

} // namespace tarn::lang::chart_pool
