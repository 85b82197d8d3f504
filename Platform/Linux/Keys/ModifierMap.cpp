#include "Platform/Linux/Keys/ModifierMap.hpp"

#include <linux/input-event-codes.h>

#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn::linux_backend {
namespace {

struct Pair {
    std::uint64_t eventFlag;
    std::uint8_t linuxModifier;
    std::uint16_t leftKey;
    std::uint16_t rightKey;
};

constexpr Pair kPairs[] = {
    {EventFlags::command, LinuxModifier::control, KEY_LEFTCTRL, KEY_RIGHTCTRL},
    {EventFlags::option, LinuxModifier::alt, KEY_LEFTALT, KEY_RIGHTALT},
    {EventFlags::control, LinuxModifier::super, KEY_LEFTMETA, KEY_RIGHTMETA},
    {EventFlags::shift, LinuxModifier::shift, KEY_LEFTSHIFT, KEY_RIGHTSHIFT},
};

}  // namespace

std::uint8_t ModifierMap::linuxModifiers(std::uint64_t eventFlags) {
    std::uint8_t result = 0;
    for (const Pair& pair : kPairs)
        if (eventFlags & pair.eventFlag) result |= pair.linuxModifier;
    return result;
}

std::uint64_t ModifierMap::eventFlags(std::uint8_t linuxModifiers, bool capsLockOn) {
    std::uint64_t result = capsLockOn ? EventFlags::capsLock : 0;
    for (const Pair& pair : kPairs)
        if (linuxModifiers & pair.linuxModifier) result |= pair.eventFlag;
    return result;
}

std::optional<std::uint8_t> ModifierMap::modifierOfKey(std::uint16_t evdevCode) {
    for (const Pair& pair : kPairs)
        if (evdevCode == pair.leftKey || evdevCode == pair.rightKey) return pair.linuxModifier;
    return std::nullopt;
}

std::uint16_t ModifierMap::keyForModifier(std::uint8_t linuxModifier) {
    for (const Pair& pair : kPairs)
        if (linuxModifier == pair.linuxModifier) return pair.leftKey;
    return 0;
}

}  // namespace cvn::linux_backend
