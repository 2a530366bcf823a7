// The assertion service: the installed handler and the default report.
#include <tarn/lang/Assertion.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tarn::lang {

namespace {

struct HandlerSlot {
    std::mutex mutex;
    AssertionHandler handler;
};

HandlerSlot& handlerSlot() {
    static HandlerSlot slot;
    return slot;
}

} // namespace

namespace assertion_detail {

AssertionHandler installedHandler() {
    HandlerSlot& slot = handlerSlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    // The copy is made under the lock but called after it is released, so a handler may itself
    // call setHandler without deadlock.
    return slot.handler;
}

// Assertion::fatal also comes here when an installed handler returns, which is how it keeps its
// promise not to return.
void reportAndAbort(const AssertionReport& report) {
    std::fprintf(stderr, "ASSERTION FAILED | %s | %s:%d | %s | %s\n", report.component.c_str(),
                 report.file.c_str(), report.line, report.function.c_str(), report.message.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace assertion_detail

AssertionHandler Assertion::setHandler(AssertionHandler handler) {
    HandlerSlot& slot = handlerSlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    // After the swap the parameter holds the former handler, ready to be returned.
    std::swap(slot.handler, handler);
    return handler;
}

} // namespace tarn::lang
