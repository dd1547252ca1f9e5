#pragma once

// gtest prints the parameter of a failing parameterised test through a PrintTo found beside the
// parameter's type, and without one dumps its bytes. A case of a table prints as its title. The
// file of the cases makes this PrintTo its own (using test::PrintTo; in the cases' namespace),
// since gtest looks only there.

#include <concepts>
#include <ostream>

namespace gx::test {

template <typename Case>
concept Titled = requires(const Case& c) {
    { c.title } -> std::convertible_to<const char*>;
};

template <Titled Case> void PrintTo(const Case& c, std::ostream* out) {
    *out << '"' << c.title << '"';
}

} // namespace gx::test
