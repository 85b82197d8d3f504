#pragma once
// 128-bit identifiers: random version 4, written upper case, read in either case.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cvn {

class Uuid {
public:
    constexpr Uuid() = default;
    explicit constexpr Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static Uuid random();
    // The 36-character hyphenated form, either case; anything else is no UUID.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;  // upper case
    // The same 36 characters, without a string: for writers that copy them at once.
    std::array<char, 36> characters() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool isNil() const;

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace cvn

template <>
struct std::hash<cvn::Uuid> {
    std::size_t operator()(const cvn::Uuid& id) const noexcept {
        std::uint64_t a = 0, b = 0;
        for (int i = 0; i < 8; ++i) a = (a << 8) | id.bytes()[i];
        for (int i = 8; i < 16; ++i) b = (b << 8) | id.bytes()[i];
        return std::hash<std::uint64_t>{}(a ^ (b * 0x9e3779b97f4a7c15ull));
    }
};
