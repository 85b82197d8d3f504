#pragma once
// Small helpers shared by the model's tagged unions (a std::variant of case records).

#include <cstddef>
#include <string_view>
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

// The accessors every tagged union shares. Derived holds its variant in `value_` and, when it has a JSON form, lists
// its JSON keys in `caseNames`, in case order; it befriends this base.
template <class Derived>
class TaggedUnion {
public:
    const auto& value() const { return self().value_; }
    auto& value() { return self().value_; }
    std::size_t caseIndex() const { return self().value_.index(); }
    std::string_view caseName() const { return Derived::caseNames[caseIndex()]; }

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(self().value_);
    }
    // The payload when the union holds this case, else null.
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&self().value_);
    }
    template <class Case>
    Case* as() {
        return std::get_if<Case>(&self().value_);
    }

    bool operator==(const TaggedUnion&) const = default;

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace cvn
