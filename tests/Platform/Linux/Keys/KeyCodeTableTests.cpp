#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"

namespace cvn::linux_backend {
namespace {

TEST(KeyCodeTable, PositionsBothWays) {
    struct Case {
        std::uint16_t evdev;
        std::uint16_t virtualKey;
    };
    const Case cases[] = {
        {KEY_A, 0},      {KEY_Z, 6},        {KEY_R, 15},      {KEY_1, 18},     {KEY_0, 29},     {KEY_ENTER, 36},
        {KEY_TAB, 48},   {KEY_SPACE, 49},   {KEY_GRAVE, 50},  {KEY_BACKSPACE, 51}, {KEY_ESC, 53}, {KEY_CAPSLOCK, 57},
        {KEY_LEFTCTRL, 55}, {KEY_RIGHTCTRL, 54}, {KEY_LEFTALT, 58}, {KEY_LEFTMETA, 59}, {KEY_LEFTSHIFT, 56},
        {KEY_F1, 122},   {KEY_F12, 111},    {KEY_DELETE, 117}, {KEY_LEFT, 123}, {KEY_UP, 126},  {KEY_KP5, 87},
        {KEY_102ND, 10}, {KEY_COMPOSE, 110},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtualKeyForEvdev(c.evdev), c.virtualKey) << c.evdev;
        EXPECT_EQ(evdevForVirtualKey(c.virtualKey), c.evdev) << c.virtualKey;
    }
}

TEST(KeyCodeTable, EveryMappedVirtualKeyComesBackToItself) {
    for (std::uint16_t virtualKey = 0; virtualKey < 200; ++virtualKey) {
        auto evdev = evdevForVirtualKey(virtualKey);
        if (!evdev) continue;
        EXPECT_EQ(virtualKeyForEvdev(*evdev), virtualKey) << virtualKey;
    }
}

TEST(KeyCodeTable, SecondNamesAndGaps) {
    EXPECT_EQ(virtualKeyForEvdev(KEY_SYSRQ), 105);  // where F13 sits
    EXPECT_EQ(evdevForVirtualKey(105), KEY_F13);
    EXPECT_FALSE(evdevForVirtualKey(63));  // fn: no Linux key
    EXPECT_FALSE(evdevForVirtualKey(52));
    EXPECT_FALSE(evdevForVirtualKey(60000));
    EXPECT_FALSE(virtualKeyForEvdev(KEY_POWER));
    EXPECT_FALSE(virtualKeyForEvdev(60000));
    EXPECT_TRUE(isNumericPadEvdev(KEY_KP1));
    EXPECT_TRUE(isNumericPadEvdev(KEY_LEFT));
    EXPECT_FALSE(isNumericPadEvdev(KEY_A));
}

TEST(ModifierMap, StoredModifiersToLinuxAndBack) {
    EXPECT_EQ(ModifierMap::linuxModifiers(EventFlags::command), LinuxModifier::control);
    EXPECT_EQ(ModifierMap::linuxModifiers(EventFlags::option | EventFlags::control), LinuxModifier::alt | LinuxModifier::super);
    EXPECT_EQ(ModifierMap::linuxModifiers(EventFlags::function | EventFlags::capsLock), 0);
    const std::uint64_t hyper = CVNModifierFlags::hyper.cgEventFlags();
    EXPECT_EQ(ModifierMap::linuxModifiers(hyper), LinuxModifier::all);
    EXPECT_EQ(ModifierMap::eventFlags(LinuxModifier::all, false), hyper);
    EXPECT_EQ(ModifierMap::eventFlags(LinuxModifier::shift, true), EventFlags::shift | EventFlags::capsLock);
}

TEST(ModifierMap, ModifierKeysAgreeWithTheirPositions) {
    // A modifier key's virtual code names the stored modifier its Linux modifier maps to.
    struct Case {
        std::uint16_t evdev;
        std::uint64_t flag;
    };
    const Case cases[] = {{KEY_LEFTCTRL, EventFlags::command}, {KEY_RIGHTCTRL, EventFlags::command},
                          {KEY_LEFTALT, EventFlags::option},   {KEY_RIGHTMETA, EventFlags::control},
                          {KEY_RIGHTSHIFT, EventFlags::shift}};
    for (const Case& c : cases) {
        auto modifier = ModifierMap::modifierOfKey(c.evdev);
        ASSERT_TRUE(modifier) << c.evdev;
        EXPECT_EQ(ModifierMap::eventFlags(*modifier, false), c.flag);
        EXPECT_EQ(ModifierMap::modifierOfKey(ModifierMap::keyForModifier(*modifier)), modifier);
    }
    EXPECT_FALSE(ModifierMap::modifierOfKey(KEY_CAPSLOCK));
    EXPECT_FALSE(ModifierMap::modifierOfKey(KEY_A));
    EXPECT_EQ(virtualKeyForEvdev(ModifierMap::keyForModifier(LinuxModifier::control)), 55);  // command
}

// The names chords are shown with (kept beside the stored modifiers, which cannot see the backends) are the names of
// the Linux keys this map holds for each stored modifier, both ways: posting and reading back.
TEST(ModifierNames, EachStoredModifierIsShownWithTheNameOfItsLinuxKey) {
    struct KeyName {
        std::uint16_t evdev;
        std::string name;
    };
    const KeyName keyNames[] = {
        {KEY_LEFTCTRL, "Ctrl"}, {KEY_LEFTALT, "Alt"}, {KEY_LEFTMETA, "Super"}, {KEY_LEFTSHIFT, "Shift"},
        {KEY_RIGHTCTRL, "Ctrl"}, {KEY_RIGHTALT, "Alt"}, {KEY_RIGHTMETA, "Super"}, {KEY_RIGHTSHIFT, "Shift"},
    };
    auto nameOfKey = [&](std::uint16_t evdev) {
        for (const KeyName& k : keyNames)
            if (k.evdev == evdev) return k.name;
        return std::string("no key");
    };
    for (CVNModifierFlags stored :
         {CVNModifierFlags::command, CVNModifierFlags::option, CVNModifierFlags::control, CVNModifierFlags::shift}) {
        const std::uint8_t posted = ModifierMap::linuxModifiers(stored.cgEventFlags());
        EXPECT_EQ(stored.displayString(), nameOfKey(ModifierMap::keyForModifier(posted)) + "+") << stored.rawValue();
    }
    for (const KeyName& k : keyNames) {
        auto held = ModifierMap::modifierOfKey(k.evdev);
        ASSERT_TRUE(held) << k.name;
        EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(ModifierMap::eventFlags(*held, false)).displayString(), k.name + "+");
    }
    // Function has no Linux key and no name; all four read in one fixed order.
    EXPECT_EQ(ModifierMap::linuxModifiers(CVNModifierFlags::function.cgEventFlags()), 0);
    EXPECT_EQ(CVNModifierFlags::function.displayString(), "");
    EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(ModifierMap::eventFlags(LinuxModifier::all, true)).displayString(),
              "Super+Ctrl+Alt+Shift+");
}

}  // namespace
}  // namespace cvn::linux_backend
