// Demangling for the type-name cache.
#include "tarnlang_type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace tarn::lang {
namespace {

std::string demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so it must be released with free, not delete;
    // unique_ptr does that on each path out.
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    // A name that cannot be demangled is kept in its raw form, so a caller still gets a text.
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// Cuts after the last ':', so "tarn::lang::TypeNames" gives "TypeNames"; a name without a colon
// comes back whole.
std::string withoutQualifier(const std::string& name) {
    const std::string::size_type colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

} // namespace

const std::string& TypeNames::fullName(const std::type_info& type) {
    return names(type).full;
}

const std::string& TypeNames::shortName(const std::type_info& type) {
    return names(type).brief;
}

const TypeNames::Names& TypeNames::names(const std::type_info& type) {
    if (const Names* known = seen(mSeenNames, type)) {
        return *known;
    }
    auto found = mNames.find(type);
    if (found == mNames.end()) {
        std::string full = demangle(type.name());
        std::string brief = withoutQualifier(full);
        found = mNames.emplace(type, Names{std::move(full), std::move(brief)}).first;
    }
    // Reached also when the map already knew the type through another type_info: the new address
    // then points at the same Names, and the next call finds it without the map.
    mSeenNames.emplace_back(&type, &found->second);
    return found->second;
}

const std::string& TypeNames::newStatePath(const std::type_info& type, std::string path) {
    // If the type already has a path, emplace keeps that one and drops the argument.
    const std::string& kept = mStatePaths.emplace(type, std::move(path)).first->second;
    mSeenStatePaths.emplace_back(&type, &kept);
    return kept;
}

} // namespace tarn::lang
