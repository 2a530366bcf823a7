// A text for a trace line that is built only if the line is written.
//
// LazyText refers to a text builder or to a ready string; it does not own either, so it lives no
// longer than the full expression that creates it:
//     stateLogging(name, LazyText([&] { return expensiveText(); }), level);
// A builder returns a std::string, or a reference to a string that outlives the line (a buffer
// that its owner reuses from line to line, so that the line costs no allocation).
#pragma once

#include <optional>
#include <string>
#include <type_traits>

namespace tarn::lang {

class LazyText {
public:
    template <class Build, class = std::enable_if_t<std::is_invocable_r_v<std::string, const Build&>>>
    explicit LazyText(const Build& build)
        : mSource(&build),
          mBuild([](const void* source, std::optional<std::string>& storage) -> const std::string& {
              const Build& builder = *static_cast<const Build*>(source);
              if constexpr (std::is_lvalue_reference_v<std::invoke_result_t<const Build&>>) {
                  return builder();
              } else {
                  return storage.emplace(builder());
              }
          }) {}

    explicit LazyText(const std::string& text)
        : mSource(&text), mBuild([](const void* source, std::optional<std::string>&) -> const std::string& {
              return *static_cast<const std::string*>(source);
          }) {}

    // Valid as long as this LazyText and the builder's buffer.
    const std::string& text() const { return mBuild(mSource, mStorage); }

private:
    const void* mSource;
    const std::string& (*mBuild)(const void*, std::optional<std::string>&);
    // Holds what a builder returned by value; empty, and so free to make and drop, until then.
    mutable std::optional<std::string> mStorage;
};

} // namespace tarn::lang
