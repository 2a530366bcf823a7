// Readable names of run-time types, for the trace text of state machines.
//
// Each type's names are worked out once (demangling is costly) and kept for the life of the
// process; all functions may be called from any thread.
#pragma once

#include <string>
#include <typeinfo>
#include <utility>

namespace tarn::lang::type_names {

// The namespace-qualified name, demangled: "tarn::dvcprx::dalt_mirel::EvStop".
const std::string& fullName(const std::type_info& type);

// The full name without everything up to and including its last ':': "EvStop".
const std::string& shortName(const std::type_info& type);

// The state path of an innermost state type: the short names of the state and of each state
// enclosing it, outermost first, joined by "::". The path is built by walking the state's
// outer_state_ptr() chain the first time a state of its type is seen.
template <class StateBase> const std::string& statePath(const StateBase& state);

namespace detail {
const std::string* findStatePath(const std::type_info& type);
const std::string& storeStatePath(const std::type_info& type, std::string path);
} // namespace detail

template <class StateBase> const std::string& statePath(const StateBase& state) {
    const std::type_info& type = typeid(state);
    if (const std::string* path = detail::findStatePath(type)) {
        return *path;
    }
    std::string path = shortName(type);
    for (const StateBase* outer = state.outer_state_ptr(); outer != nullptr;
         outer = outer->outer_state_ptr()) {
        path = shortName(typeid(*outer)) + "::" + path;
    }
    return detail::storeStatePath(type, std::move(path));
}

} // namespace tarn::lang::type_names
