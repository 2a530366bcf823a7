/*
 * Picks out the effects that write a single controller error and gathers their codes.
 */
#include "stress_effects.h"

namespace tarn::stress {

using Kind = calls::Outbound::Kind;

bool isCodedWrite(const Effect& effect) {
    return effect.is(Kind::AddError) || (effect.is(Kind::RemoveErrors) && !effect.anyCode);
}

std::multiset<std::string> codesOf(const std::vector<Effect>& effects, Kind kind) {
    // A multiset, so that a code written twice counts twice.
    std::multiset<std::string> codes;
    for (const Effect& e : effects) {
        if (e.kind == kind && isCodedWrite(e)) {
            codes.insert(e.code);
        }
    }
    return codes;
}

} // namespace tarn::stress
