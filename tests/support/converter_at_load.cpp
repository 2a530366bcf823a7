// A unit whose static initialiser converts a value while the program is loaded, to show that
// the converters are built before any other unit's static objects.
#include "converter_at_load.h"

#include <dalt_mirel_enums.h>

namespace tarn::lang::testing {
namespace {

const std::string sleepNameAtLoad =
    dvcprx::dalt_mirel::systemStateConverter.convert(dvcprx::dalt_mirel::SystemStateSleep);

} // namespace

const std::string& systemStateNameConvertedAtLoad() {
    return sleepNameAtLoad;
}

} // namespace tarn::lang::testing
