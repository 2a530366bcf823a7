#include "QueueActiveObject.h"

namespace tarn::explorer {

QueueActiveObject::QueueActiveObject() : mThread(std::this_thread::get_id()) {}

const std::string& QueueActiveObject::name() const {
    return mName;
}

void QueueActiveObject::post(std::function<void()>&& task) {
    mTasks.push_back(std::move(task));
}

bool QueueActiveObject::isActiveObjectThread() const {
    return std::this_thread::get_id() == mThread;
}

void QueueActiveObject::runUntilIdle() {
    while (!mTasks.empty()) {
        const std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        task();
    }
}

} // namespace tarn::explorer
