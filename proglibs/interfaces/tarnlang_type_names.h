// Readable names of run-time types, for the trace text of state machines.
//
// Each type's names are worked out once (demangling is costly) and kept as long as the cache.
// The cache takes no lock: its owner serialises the calls, as a state machine does with the lock
// it delivers events under, and uses each name before it gives up that lock.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace tarn::lang {

class TypeNames {
public:
    // The namespace-qualified name, demangled: "tarn::dvcprx::dalt_mirel::EvStop".
    const std::string& fullName(const std::type_info& type);

    // The full name without everything up to and including its last ':': "EvStop".
    const std::string& shortName(const std::type_info& type);

    // The state path of an innermost state type: the short names of the state and of each state
    // enclosing it, outermost first, joined by "::". The path is built by walking the state's
    // outer_state_ptr() chain the first time a state of its type is seen.
    template <class StateBase> const std::string& statePath(const StateBase& state);

private:
    struct Names {
        std::string full;
        std::string brief;
    };

    const Names& names(const std::type_info& type);

    // Node-based maps: the references handed out stay valid while entries are added.
    std::unordered_map<std::type_index, Names> mNames;
    std::unordered_map<std::type_index, std::string> mStatePaths;
};

template <class StateBase> const std::string& TypeNames::statePath(const StateBase& state) {
    const std::type_info& type = typeid(state);
    const auto found = mStatePaths.find(type);
    if (found != mStatePaths.end()) {
        return found->second;
    }
    std::string path = shortName(type);
    for (const StateBase* outer = state.outer_state_ptr(); outer != nullptr;
         outer = outer->outer_state_ptr()) {
        path.insert(0, shortName(typeid(*outer)) + "::");
    }
    return mStatePaths.emplace(type, std::move(path)).first->second;
}

} // namespace tarn::lang
