// A text for a trace line that is built only if the line is written.
//
// LazyText refers to a text builder (any callable returning std::string) or to a ready string;
// it does not own either, so it lives no longer than the full expression that creates it:
//     stateLogging(name, LazyText([&] { return expensiveText(); }), level);
#pragma once

#include <string>
#include <type_traits>

namespace tarn::lang {

class LazyText {
public:
    template <class Build, class = std::enable_if_t<std::is_invocable_r_v<std::string, const Build&>>>
    explicit LazyText(const Build& build)
        : mSource(&build), mBuild([](const void* source) { return (*static_cast<const Build*>(source))(); }) {
    }

    explicit LazyText(const std::string& text)
        : mSource(&text),
          mBuild([](const void* source) { return *static_cast<const std::string*>(source); }) {}

    std::string text() const { return mBuild(mSource); }

private:
    const void* mSource;
    std::string (*mBuild)(const void*);
};

} // namespace tarn::lang
