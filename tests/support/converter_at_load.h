// The name of SystemStateSleep as a static initialiser of another unit converted it.
#pragma once

#include <string>

namespace tarn::lang::testing {

const std::string& systemStateNameConvertedAtLoad();

} // namespace tarn::lang::testing
