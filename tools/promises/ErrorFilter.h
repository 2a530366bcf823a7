// The filter during an error, as the module promises it: the system states that a client's
// request and a controller's notification carry past an error, where every other state waits for
// the error's end. The judges of the module's calls (the promise checker, the chart double's
// phases, the trace reader) read it from here, so the promise is written once; none of them reads
// it from the chart, so a chart that lets the wrong state through is caught.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarn::promises {

bool passesDuringError(std::int32_t state);

// The same for a state as the module's trace writes it: its name, or the number of a value that
// has none.
bool passesDuringError(std::string_view stateText);

} // namespace tarn::promises
