// The queue of an active object's tasks: a ring that keeps its storage, so that once it has
// grown to the longest queue seen, posting and running a task allocate nothing (a std::deque
// frees a block and allocates one every few tasks).
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tarn::iface::ao::detail {

class TaskQueue {
public:
    bool empty() const { return mCount == 0; }
    std::size_t size() const { return mCount; }

    void push(std::function<void()>&& task) {
        if (mCount == mSlots.size()) {
            grow();
        }
        mSlots[(mFirst + mCount) % mSlots.size()] = std::move(task);
        ++mCount;
    }

    // The oldest task; its slot lets go of the task's captures at once.
    std::function<void()> pop() {
        std::function<void()> task = std::move(mSlots[mFirst]);
        mSlots[mFirst] = nullptr;
        mFirst = (mFirst + 1) % mSlots.size();
        --mCount;
        return task;
    }

    void swap(TaskQueue& other) noexcept {
        mSlots.swap(other.mSlots);
        std::swap(mFirst, other.mFirst);
        std::swap(mCount, other.mCount);
    }

private:
    void grow() {
        std::vector<std::function<void()>> slots(mSlots.empty() ? kFirstCapacity : 2 * mSlots.size());
        for (std::size_t i = 0; i < mCount; ++i) {
            slots[i] = std::move(mSlots[(mFirst + i) % mSlots.size()]);
        }
        mSlots.swap(slots);
        mFirst = 0;
    }

    static constexpr std::size_t kFirstCapacity = 16;

    std::vector<std::function<void()>> mSlots;
    std::size_t mFirst = 0;
    std::size_t mCount = 0;
};

} // namespace tarn::iface::ao::detail
