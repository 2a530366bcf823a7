// The function names of trace records, derived from the compiler's pretty function names.
#include <tarnlang_function_name.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::lang::testing {
namespace {

// Taking the literal by reference to array keeps its length in the type, as N with the terminating
// null included; a plain pointer parameter would lose it. The result is returned as a std::string,
// copied while the temporary that holds the text still exists.
template <std::size_t N> std::string nameOf(const char (&pretty)[N]) {
    return function_name_detail::qualifiedName(pretty).text;
}

struct NameCase {
    std::string derived;
    std::string expected;
};

TEST(QualifiedFunctionName, DropsReturnTypeParametersAndQualifiersAndKeepsNestedParts) {
    // The rows are grouped by what makes a name hard to cut. A space does not always end the
    // return type: "std::map<int, int>" and "operator bool" contain one. A parenthesis does not
    // always open the parameters: "operator()" and "(anonymous namespace)" have their own. In
    // "a::b::C::f(int) const::<lambda(int)>" the enclosing function loses "(int) const", but the
    // lambda keeps its parameters as part of its name. Template bindings in "[with ...]" stay, and
    // "f_operator" must not be taken for an operator.
    const std::vector<NameCase> cases = {
        {nameOf("boost::statechart::result tarn::dvcprx::dalt_mirel::Container::react(const "
                "tarn::dvcprx::dalt_mirel::EvErrorAdded&)"),
         "tarn::dvcprx::dalt_mirel::Container::react"},
        {nameOf("main()"), "main"},
        {nameOf("a::b::C::C()"), "a::b::C::C"},
        {nameOf("int a::b::C::f(int) const"), "a::b::C::f"},
        {nameOf("const char* a::f(std::vector<int, std::allocator<int> >&) &&"), "a::f"},
        {nameOf("std::map<int, int> a::g()"), "a::g"},
        {nameOf("void a::b::{anonymous}::anon()"), "a::b::{anonymous}::anon"},
        {nameOf("a::b::C::f(int) const::<lambda(int)>"), "a::b::C::f::<lambda(int)>"},
        {nameOf("a::C::f()::<lambda()>::<lambda(const std::string&)>"),
         "a::C::f::<lambda()>::<lambda(const std::string&)>"},
        {nameOf("a::b::D<long int>::g<double>(double)::<lambda()>"),
         "a::b::D<long int>::g<double>::<lambda()>"},
        {nameOf("static T a::b::D<T>::g(U) [with U = double; T = long int]"),
         "a::b::D<T>::g [with U = double; T = long int]"},
        {nameOf("main()::<lambda(auto:1)> [with auto:1 = int]"),
         "main::<lambda(auto:1)> [with auto:1 = int]"},
        {nameOf("void a::C::operator()(int)"), "a::C::operator()"},
        {nameOf("bool a::C::operator<(const a::C&) const"), "a::C::operator<"},
        {nameOf("a::C& a::C::operator=(const a::C&)"), "a::C::operator="},
        {nameOf("std::ostream& a::operator<<(std::ostream&, const a::C&)"), "a::operator<<"},
        {nameOf("a::C::operator bool() const"), "a::C::operator bool"},
        {nameOf("void a::f_operator(int)"), "a::f_operator"},
        {nameOf("void (anonymous namespace)::f()"), "(anonymous namespace)::f"},
        {nameOf("auto a::f()::(anonymous class)::operator()() const"), "a::f::(anonymous class)::operator()"},
    };
    // The expectation does not stop the loop, so one run shows every row that differs.
    for (const NameCase& nameCase : cases) {
        EXPECT_EQ(nameCase.derived, nameCase.expected);
    }
}

} // namespace
} // namespace tarn::lang::testing
