// Readable names of run-time types, for the trace text of state machines.
//
// Each type's names are worked out once (demangling is costly) and kept as long as the cache.
// A type met before is found by the address of its type_info, among the few types of a chart,
// without hashing its name; the name-keyed maps are asked only for a type_info not met before
// (which may still name a known type where the platform keeps more than one). The cache takes
// no lock: its owner serialises the calls, as a state machine does with the lock
// it delivers events under, and uses each name before it gives up that lock.
#pragma once

#include "tarnlang_statechart_lines.h"

#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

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

    // The entry of a type_info met before, or null.
    template <class Entry>
    static const Entry* seen(const std::vector<std::pair<const std::type_info*, const Entry*>>& entries,
                             const std::type_info& type) {
        for (const auto& [info, entry] : entries) {
            if (info == &type) {
                return entry;
            }
        }
        return nullptr;
    }

    const Names& names(const std::type_info& type);
    const std::string& newStatePath(const std::type_info& type, std::string path);

    // Node-based maps: the references handed out stay valid while entries are added.
    std::unordered_map<std::type_index, Names> mNames;
    std::unordered_map<std::type_index, std::string> mStatePaths;
    // The type_infos met so far, each with its entry in the maps above.
    std::vector<std::pair<const std::type_info*, const Names*>> mSeenNames;
    std::vector<std::pair<const std::type_info*, const std::string*>> mSeenStatePaths;
};

template <class StateBase> const std::string& TypeNames::statePath(const StateBase& state) {
    const std::type_info& type = typeid(state);
    if (const std::string* path = seen(mSeenStatePaths, type)) {
        return *path;
    }
    std::string path = shortName(type);
    for (const StateBase* outer = state.outer_state_ptr(); outer != nullptr;
         outer = outer->outer_state_ptr()) {
        path.insert(0, shortName(typeid(*outer)) + statePathSeparator);
    }
    return newStatePath(type, std::move(path));
}

} // namespace tarn::lang
