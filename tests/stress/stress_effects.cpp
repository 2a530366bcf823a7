#include "stress_effects.h"

namespace tarn::stress {

using namespace dvcprx::dalt_mirel;

Effect effect(Effect::Kind kind, int value) {
    Effect result;
    result.kind = kind;
    result.value = value;
    return result;
}

Effect effectOf(const welt::Call& call) {
    Effect result;
    result.set = call.set;
    switch (call.kind) {
    case welt::Call::Kind::AddError:
        result.kind = Effect::Kind::AddError;
        result.value = call.error.getType();
        result.mri = call.error.getMri();
        result.hasCode = true;
        result.code = call.error.getCode();
        break;
    case welt::Call::Kind::RemoveErrors:
        result.kind = Effect::Kind::RemoveErrors;
        result.value = call.type;
        result.hasCode = call.code.hasValue();
        result.code = call.code.hasValue() ? call.code.value() : "";
        break;
    default:
        break;
    }
    return result;
}

Effect effectOf(const ConnectorCall& call) {
    switch (call.kind) {
    case ConnectorCall::Kind::RequestSystemState:
        return effect(Effect::Kind::RequestSystemState, call.state);
    case ConnectorCall::Kind::RequestEngineReboot:
        return effect(Effect::Kind::RequestEngineReboot);
    default:
        return effect(Effect::Kind::Other);
    }
}

std::multiset<std::string> codesOf(const std::vector<Effect>& effects, Effect::Kind kind) {
    std::multiset<std::string> codes;
    for (const Effect& e : effects) {
        if (e.kind == kind && e.hasCode) {
            codes.insert(e.code);
        }
    }
    return codes;
}

} // namespace tarn::stress
