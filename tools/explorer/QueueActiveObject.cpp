/*
 * Keeps posted tasks in a first-in, first-out queue that moves only when runUntilIdle is called,
 * so a task posted by another task starts after that one has returned.
 */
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
        // Taken off the queue before it runs, since the task may itself post and so change the
        // deque.
        const std::function<void()> task = std::move(mTasks.front());
        mTasks.pop_front();
        task();
    }
}

} // namespace tarn::explorer

namespace tarn::explorer {

QueueObjectFactory::QueueObjectFactory(std::shared_ptr<QueueActiveObject> activeObject)
    : mActiveObject(std::move(activeObject)) {}

std::string QueueObjectFactory::runtimeName() const {
    return "explorer queue";
}

// Ignores the name: every request gets the same queue.
std::shared_ptr<iface::ao::IActiveObject> QueueObjectFactory::createActiveObject(const std::string&) {
    return mActiveObject;
}

} // namespace tarn::explorer
