// The short name of a type, worked out by the compiler: staticShortName<ns::EvStop>() is "EvStop",
// the same text that the state machine's lines write for the type at run time (TypeNames), but
// available without an object, a type_info or a demangler. For names of a chart's own classes
// (not templates), the readers' dictionary of states and events is built from them.
#pragma once

#include <string_view>

namespace tarn::lang {

template <class T> constexpr std::string_view staticShortName() {
    // GCC: "... staticShortName() [with T = ns::Name; std::string_view = ...]"; Clang:
    // "... staticShortName() [T = ns::Name]".
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    constexpr std::size_t begin = signature.find(marker) + marker.size();
    constexpr std::size_t end = signature.find_first_of(";]", begin);
    constexpr std::string_view full = signature.substr(begin, end - begin);
    constexpr std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

namespace static_type_name_detail {
struct Probe;
} // namespace static_type_name_detail

static_assert(staticShortName<static_type_name_detail::Probe>() == "Probe",
              "this compiler's function signature is not read right");

} // namespace tarn::lang
