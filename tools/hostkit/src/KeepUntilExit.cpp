#include <tarn/hostkit/KeepUntilExit.h>

#include <mutex>
#include <utility>
#include <vector>

namespace tarn::hostkit {

void keepUntilExit(std::shared_ptr<void> object) {
    static std::mutex mutex;
    // Never destroyed: its elements must not be released at exit either.
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    const std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(object));
}

} // namespace tarn::hostkit
