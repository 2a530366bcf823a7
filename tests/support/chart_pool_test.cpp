// The chart pool: blocks come back for reuse, and what the pool cannot serve (a request larger
// than a block, a request while every block is out) the heap serves; each goes back where it
// came from, from any thread.
#include <tarnlang_chart_allocator.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace tarn::lang {
namespace {

TEST(ChartPool, HandsOutAGivenBackBlockAgain) {
    void* first = chart_pool::allocate(24);
    chart_pool::deallocate(first);

    void* second = chart_pool::allocate(24);
    EXPECT_EQ(second, first);
    chart_pool::deallocate(second);
}

// More blocks than the arena holds, with a large request among them: every block is usable to
// its full size and goes back without fault (the sanitizer builds check the heap's share).
TEST(ChartPool, FallsBackToTheHeapBeyondABlocksSizeAndBeyondTheArena) {
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) {
        const std::size_t bytes = i == 100 ? 4096 : 64;
        void* block = chart_pool::allocate(bytes);
        std::memset(block, i & 0xff, bytes);
        blocks.push_back(block);
    }
    for (void* block : blocks) {
        chart_pool::deallocate(block);
    }
    void* again = chart_pool::allocate(64);
    EXPECT_NE(again, nullptr);
    chart_pool::deallocate(again);
}

TEST(ChartPool, ServesThreadsAtOnce) {
    auto churn = [] {
        for (int i = 0; i < 20000; ++i) {
            ChartAllocator<long> allocator;
            long* value = allocator.allocate(1);
            *value = i;
            allocator.deallocate(value, 1);
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    SUCCEED();
}

} // namespace
} // namespace tarn::lang
