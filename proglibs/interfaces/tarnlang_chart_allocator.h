// ChartAllocator: the allocator of a Boost.Statechart chart's events, states and event queues,
// from a pool of fixed blocks, so that a chart's steady traffic (an event posted and processed,
// a state left and entered) makes no heap allocation.
//
//   struct EvSomething : tarn::lang::ChartEvent<EvSomething> {};
//   class Machine : public sc::state_machine<Machine, Initial, tarn::lang::ChartAllocator<void>> {};
//
// A chart on it also gets the fast downcasts of tarnlang_chart_downcast.h. The allocator is
// stateless: every ChartAllocator of one binary shares that binary's pool (chart_pool.cpp).
#pragma once

#include "tarnlang_chart_downcast.h"

#include <cstddef>

namespace tarn::lang {

namespace chart_pool {

// A block from the pool while it has one free and the request fits a block, else from the heap.
// Safe from any thread.
void* allocate(std::size_t bytes);
// Gives back what allocate handed out, to the pool or the heap, whichever it came from.
void deallocate(void* block) noexcept;

} // namespace chart_pool

template <class T> class ChartAllocator {
public:
    using value_type = T;

    ChartAllocator() noexcept = default;
    template <class U> ChartAllocator(const ChartAllocator<U>&) noexcept {} // NOLINT: a rebound copy

    T* allocate(std::size_t count) { return static_cast<T*>(chart_pool::allocate(count * sizeof(T))); }
    void deallocate(T* object, std::size_t) noexcept { chart_pool::deallocate(object); }

    template <class U> bool operator==(const ChartAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const ChartAllocator<U>&) const noexcept { return false; }
};

// An event of a chart on ChartAllocator.
template <class MostDerived> using ChartEvent = boost::statechart::event<MostDerived, ChartAllocator<void>>;

} // namespace tarn::lang
