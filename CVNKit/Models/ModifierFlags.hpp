#pragma once
// A set of modifier keys, stored as the bare bit set (its JSON form is the integer itself).
// Bits that name no modifier are kept, compared and written back, but ignored by every
// conversion and display.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

// The modifier masks of an input event's flag word, as the event tap sees them. The ports
// fill these bits whatever the desktop calls its modifiers.
namespace EventFlags {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t help = 0x400000;
inline constexpr std::uint64_t function = 0x800000;
}  // namespace EventFlags

class CVNModifierFlags {
public:
    static const CVNModifierFlags command;
    static const CVNModifierFlags option;
    static const CVNModifierFlags control;
    static const CVNModifierFlags shift;
    static const CVNModifierFlags function;
    // Command, option, control and shift together; not a bit of its own.
    static const CVNModifierFlags hyper;

    constexpr CVNModifierFlags() = default;
    // Any value is accepted unchanged.
    constexpr explicit CVNModifierFlags(std::uint64_t rawValue) : rawValue_(rawValue) {}

    // The set for an input event's flags; caps lock, numeric pad, help and the
    // device-dependent bits are ignored.
    static constexpr CVNModifierFlags fromCGEventFlags(std::uint64_t flags);

    constexpr std::uint64_t rawValue() const { return rawValue_; }
    constexpr bool isEmpty() const { return rawValue_ == 0; }

    // The event flags for the named modifiers of the set.
    constexpr std::uint64_t cgEventFlags() const;

    // "⌃", "⌥", "⇧", "⌘", "fn" for the members present, always in that order (for whoever draws the symbols).
    std::vector<std::string_view> symbolTokens() const;
    // The Linux names of the modifiers the set stands for, each followed by "+", always in the order Super, Ctrl,
    // Alt, Shift ("Ctrl+Alt+"): control is Super, command Ctrl, option Alt. Function is never shown.
    std::string displayString() const;

    constexpr bool contains(CVNModifierFlags other) const { return (rawValue_ & other.rawValue_) == other.rawValue_; }
    constexpr bool intersects(CVNModifierFlags other) const { return (rawValue_ & other.rawValue_) != 0; }
    constexpr void insert(CVNModifierFlags other) { rawValue_ |= other.rawValue_; }
    constexpr void remove(CVNModifierFlags other) { rawValue_ &= ~other.rawValue_; }

    constexpr CVNModifierFlags unionWith(CVNModifierFlags other) const {
        return CVNModifierFlags(rawValue_ | other.rawValue_);
    }
    constexpr CVNModifierFlags intersection(CVNModifierFlags other) const {
        return CVNModifierFlags(rawValue_ & other.rawValue_);
    }
    constexpr CVNModifierFlags subtracting(CVNModifierFlags other) const {
        return CVNModifierFlags(rawValue_ & ~other.rawValue_);
    }

    friend constexpr CVNModifierFlags operator|(CVNModifierFlags a, CVNModifierFlags b) { return a.unionWith(b); }
    friend constexpr CVNModifierFlags operator&(CVNModifierFlags a, CVNModifierFlags b) { return a.intersection(b); }
    friend constexpr CVNModifierFlags operator-(CVNModifierFlags a, CVNModifierFlags b) { return a.subtracting(b); }
    constexpr CVNModifierFlags& operator|=(CVNModifierFlags other) {
        insert(other);
        return *this;
    }
    constexpr CVNModifierFlags& operator&=(CVNModifierFlags other) {
        rawValue_ &= other.rawValue_;
        return *this;
    }
    constexpr CVNModifierFlags& operator-=(CVNModifierFlags other) {
        remove(other);
        return *this;
    }

    constexpr bool operator==(const CVNModifierFlags&) const = default;

private:
    std::uint64_t rawValue_ = 0;
};

inline constexpr CVNModifierFlags CVNModifierFlags::command{1};
inline constexpr CVNModifierFlags CVNModifierFlags::option{2};
inline constexpr CVNModifierFlags CVNModifierFlags::control{4};
inline constexpr CVNModifierFlags CVNModifierFlags::shift{8};
inline constexpr CVNModifierFlags CVNModifierFlags::function{16};
inline constexpr CVNModifierFlags CVNModifierFlags::hyper{15};

namespace detail {
struct ModifierEventFlag {
    CVNModifierFlags member;
    std::uint64_t mask;
};
inline constexpr ModifierEventFlag kModifierEventFlags[] = {
    {CVNModifierFlags::command, EventFlags::command},   {CVNModifierFlags::option, EventFlags::option},
    {CVNModifierFlags::control, EventFlags::control},   {CVNModifierFlags::shift, EventFlags::shift},
    {CVNModifierFlags::function, EventFlags::function},
};
}  // namespace detail

constexpr CVNModifierFlags CVNModifierFlags::fromCGEventFlags(std::uint64_t flags) {
    CVNModifierFlags result;
    for (const auto& [member, mask] : detail::kModifierEventFlags)
        if (flags & mask) result.insert(member);
    return result;
}

constexpr std::uint64_t CVNModifierFlags::cgEventFlags() const {
    std::uint64_t flags = 0;
    for (const auto& [member, mask] : detail::kModifierEventFlags)
        if (contains(member)) flags |= mask;
    return flags;
}

// The bare unsigned integer; negative or fractional numbers fail.
template <>
struct JsonCoder<CVNModifierFlags> {
    static void encode(Encoder& e, CVNModifierFlags v) { e.writeUInt64(v.rawValue()); }
    static CVNModifierFlags decode(Decoder& d) { return CVNModifierFlags(d.readUInt64()); }
};

}  // namespace cvn

template <>
struct std::hash<cvn::CVNModifierFlags> {
    std::size_t operator()(cvn::CVNModifierFlags flags) const noexcept {
        return std::hash<std::uint64_t>{}(flags.rawValue());
    }
};
