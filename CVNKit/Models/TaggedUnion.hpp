#pragma once
// Small helpers shared by the model's tagged unions (a std::variant of case records).

#include <type_traits>
#include <variant>

namespace cvn {

template <class T, class Variant>
struct IsAlternativeOf : std::false_type {};
template <class T, class... Ts>
struct IsAlternativeOf<T, std::variant<Ts...>> : std::disjunction<std::is_same<T, Ts>...> {};

// A case record of the union's variant (so a union converts from its cases and nothing else).
template <class T, class Variant>
concept CaseOf = IsAlternativeOf<std::remove_cvref_t<T>, Variant>::value;

// Visitor built from lambdas, one per case.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace cvn
