#pragma once
// Enumerations with raw values. A plain enumeration specialises RawValues<E> with
//   static constexpr std::string_view typeName = "UIMode";
//   static constexpr std::array table = {std::pair{E::a, std::string_view("a")}, ...};
// in declaration order; integer-valued enumerations use std::int64_t as the raw value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace cvn {

template <class E>
struct RawValues;

template <class E>
concept HasRawValues = std::is_enum_v<E> && requires { RawValues<E>::table; };

template <class E>
concept StringRawValues =
    HasRawValues<E> && std::is_same_v<typename std::remove_cvref_t<decltype(RawValues<E>::table)>::value_type::second_type,
                                      std::string_view>;

template <class E>
concept IntegerRawValues =
    HasRawValues<E> && std::is_same_v<typename std::remove_cvref_t<decltype(RawValues<E>::table)>::value_type::second_type,
                                      std::int64_t>;

template <HasRawValues E>
constexpr auto rawValue(E value) {
    for (const auto& [c, raw] : RawValues<E>::table)
        if (c == value) return raw;
    return typename std::remove_cvref_t<decltype(RawValues<E>::table)>::value_type::second_type{};
}

template <HasRawValues E, class Raw>
constexpr std::optional<E> fromRawValue(const Raw& raw) {
    for (const auto& [c, r] : RawValues<E>::table)
        if (r == raw) return c;
    return std::nullopt;
}

// Every case in declaration order.
template <HasRawValues E>
constexpr auto allCases() {
    constexpr auto& table = RawValues<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i) cases[i] = table[i].first;
    return cases;
}

template <HasRawValues E>
constexpr std::size_t caseIndex(E value) {
    constexpr auto& table = RawValues<E>::table;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].first == value) return i;
    return table.size();
}

}  // namespace cvn
