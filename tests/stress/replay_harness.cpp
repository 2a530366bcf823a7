/*
 * Formats an error as type:code:mri, so type 2, code 7 and an empty mri give "2:7:".
 */
#include "replay_harness.h"

namespace tarn::stress {

std::string errorText(const welt::Error& error) {
    return std::to_string(error.getType()) + ":" + error.getCode() + ":" + error.getMri();
}

} // namespace tarn::stress
