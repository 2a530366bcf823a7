// The process-wide cache of readable type names. Entries are added, never removed, so the
// references handed out stay valid; node-based maps keep them valid across rehashing.
#include "tarnlang_type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tarn::lang::type_names {
namespace {

struct Names {
    std::string full;
    std::string brief;
};

std::string demangle(const char* name) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::string withoutQualifier(const std::string& name) {
    const std::string::size_type colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

class Cache {
public:
    const Names& names(const std::type_info& type) {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mNames.find(type);
        if (found != mNames.end()) {
            return found->second;
        }
        std::string full = demangle(type.name());
        std::string brief = withoutQualifier(full);
        return mNames.emplace(type, Names{std::move(full), std::move(brief)}).first->second;
    }

    const std::string* findStatePath(const std::type_info& type) {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mStatePaths.find(type);
        return found == mStatePaths.end() ? nullptr : &found->second;
    }

    const std::string& storeStatePath(const std::type_info& type, std::string path) {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mStatePaths.emplace(type, std::move(path)).first->second;
    }

private:
    std::mutex mMutex;
    std::unordered_map<std::type_index, Names> mNames;
    std::unordered_map<std::type_index, std::string> mStatePaths;
};

// Destroyed with the library: a machine's lines are written only while it processes events, which
// no static destructor does.
Cache& cache() {
    static Cache instance;
    return instance;
}

} // namespace

const std::string& fullName(const std::type_info& type) {
    return cache().names(type).full;
}

const std::string& shortName(const std::type_info& type) {
    return cache().names(type).brief;
}

namespace detail {

const std::string* findStatePath(const std::type_info& type) {
    return cache().findStatePath(type);
}

const std::string& storeStatePath(const std::type_info& type, std::string path) {
    return cache().storeStatePath(type, std::move(path));
}

} // namespace detail
} // namespace tarn::lang::type_names
