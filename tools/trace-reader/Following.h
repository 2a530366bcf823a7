// --follow: the last log read as it grows. Each batch of lines goes to the analysis as it comes,
// and between batches the log's clock runs on from its last record by the time that has passed,
// so that a prepareForOff left waiting is found once the stuck limit has passed.
#pragma once

#include "Analysis.h"
#include "GrowingLog.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace tarn::tracelog {

// Until the log ends or stop is set; written is called after each batch. The errno of a read
// that failed, or 0.
int follow(GrowingLog& log, Analysis& analysis, std::size_t file, const std::atomic<bool>& stop,
           const std::function<void()>& written);

} // namespace tarn::tracelog
