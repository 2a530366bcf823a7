// Keeps an object made by the module library until the process ends.
//
// The error handler outlives the library by design (its state machine holds it), and so does
// whatever else holds it, such as the server that the connector held: once the library is gone
// such an object must never be released, since its destructor went with the library. Kept here,
// it also stays reachable for the leak checker.
#pragma once

#include <memory>

namespace tarn::hostkit {

void keepUntilExit(std::shared_ptr<void> object);

} // namespace tarn::hostkit
