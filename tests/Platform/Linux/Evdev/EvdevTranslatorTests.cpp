#include <gtest/gtest.h>

#include <fstream>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "EvdevFixtures.hpp"
#include "Platform/Linux/Evdev/EvdevTranslator.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using test::key;
using test::rel;
using test::syn;

std::shared_ptr<const EvdevKeymap> usKeymap(const std::string& variant = "") {
    return EvdevKeymap::compile({"evdev", "pc105", "us", variant, ""}, "en_US.UTF-8");
}

// Feeds records of one device and collects the events that come out.
struct Stream {
    explicit Stream(std::shared_ptr<const EvdevKeymap> keymap = usKeymap()) : translator(std::move(keymap)) {}

    std::vector<InputEvent> feed(std::vector<input_event> records, EvdevDeviceId device = 1) {
        std::vector<InputEvent> out;
        lastNeedsResync = false;
        for (const auto& r : records) {
            auto fed = translator.feed(device, r);
            lastNeedsResync |= fed.needsResync;
            for (auto& t : fed.events) {
                translated.push_back(t);
                out.push_back(t.event);
            }
        }
        return out;
    }
    static std::vector<InputEvent> events(const std::vector<TranslatedEvent>& translated) {
        std::vector<InputEvent> out;
        for (const auto& t : translated) out.push_back(t.event);
        return out;
    }

    EvdevTranslator translator;
    std::vector<TranslatedEvent> translated;
    bool lastNeedsResync = false;
};

std::vector<InputEventType> types(const std::vector<InputEvent>& events) {
    std::vector<InputEventType> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

TEST(EvdevTranslator, AKeyPressAndReleaseCarryTheVirtualKeyAndItsText) {
    Stream s;
    auto down = s.feed({test::ev(EV_MSC, MSC_SCAN, 0x70004), key(KEY_A, 1), syn()});
    auto up = s.feed({key(KEY_A, 0), syn()});
    // The scan code has no place in the tap's events: it goes on first, untouched.
    ASSERT_EQ(types(down), (std::vector<InputEventType>{InputEventType::null, InputEventType::keyDown}));
    EXPECT_FALSE(s.translated[0].tappable);
    EXPECT_EQ(down[1].keyCode, 0);
    EXPECT_EQ(down[1].text, "a");
    EXPECT_EQ(down[1].flags(), 0u);
    EXPECT_FALSE(down[1].isAutoRepeat);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, InputEventType::keyUp);
    EXPECT_EQ(up[0].keyCode, 0);
    EXPECT_EQ(s.translated[1].origin.code, KEY_A);
    EXPECT_EQ(s.translated[1].origin.value, 1);
}

TEST(EvdevTranslator, ModifierKeysMakeFlagsChangedEventsAfterTheModifierMap) {
    struct Case {
        std::uint16_t evdev;
        std::uint16_t virtualKey;
        std::uint64_t flag;
    };
    const Case cases[] = {
        {KEY_LEFTCTRL, 55, EventFlags::command}, {KEY_RIGHTCTRL, 54, EventFlags::command},
        {KEY_LEFTALT, 58, EventFlags::option},   {KEY_RIGHTALT, 61, EventFlags::option},
        {KEY_LEFTMETA, 59, EventFlags::control}, {KEY_RIGHTMETA, 62, EventFlags::control},
        {KEY_LEFTSHIFT, 56, EventFlags::shift},  {KEY_RIGHTSHIFT, 60, EventFlags::shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        Stream s;
        auto events = s.feed({key(c.evdev, 1), syn(), key(c.evdev, 2), syn(), key(c.evdev, 0), syn()});
        // Modifiers do not repeat.
        ASSERT_EQ(types(events),
                  (std::vector<InputEventType>{InputEventType::flagsChanged, InputEventType::flagsChanged}));
        EXPECT_EQ(events[0].keyCode, c.virtualKey);
        EXPECT_EQ(events[0].flags(), c.flag);
        EXPECT_EQ(events[1].flags(), 0u);
    }
}

TEST(EvdevTranslator, AChordCarriesItsModifiersAndTypesAControlCharacter) {
    Stream s;
    auto events = s.feed({key(KEY_LEFTCTRL, 1), syn(), key(KEY_LEFTSHIFT, 1), syn(), key(KEY_T, 1), syn(),
                          key(KEY_T, 0), syn(), key(KEY_LEFTSHIFT, 0), syn(), key(KEY_LEFTCTRL, 0), syn()});
    ASSERT_EQ(types(events), (std::vector<InputEventType>{InputEventType::flagsChanged, InputEventType::flagsChanged,
                                                          InputEventType::keyDown, InputEventType::keyUp,
                                                          InputEventType::flagsChanged, InputEventType::flagsChanged}));
    EXPECT_EQ(events[1].flags(), EventFlags::command | EventFlags::shift);
    EXPECT_EQ(events[2].keyCode, 17);
    EXPECT_EQ(CVNModifierFlags::fromCGEventFlags(events[2].flags()),
              CVNModifierFlags::command | CVNModifierFlags::shift);
    EXPECT_EQ(events[2].text, "\x14");  // control-T
    EXPECT_EQ(events[4].flags(), EventFlags::command);
    EXPECT_EQ(events[5].flags(), 0u);

    // Super and Alt: control and option, and the key types its plain text.
    auto chord = s.feed({key(KEY_LEFTMETA, 1), key(KEY_LEFTALT, 1), key(KEY_LEFT, 1), syn()});
    ASSERT_EQ(chord.size(), 3u);
    EXPECT_EQ(chord[2].keyCode, 123);
    EXPECT_EQ(chord[2].flags(), EventFlags::control | EventFlags::option | EventFlags::numericPad);
}

TEST(EvdevTranslator, AutoRepeatRepeatsTheKeyDownWithItsText) {
    Stream s;
    auto events = s.feed({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_B, 1), syn(), key(KEY_B, 2), syn(), key(KEY_B, 2),
                          syn(), key(KEY_B, 0), syn(), key(KEY_C, 2), syn()});
    ASSERT_EQ(types(events),
              (std::vector<InputEventType>{InputEventType::flagsChanged, InputEventType::keyDown,
                                           InputEventType::keyDown, InputEventType::keyDown, InputEventType::keyUp}));
    EXPECT_FALSE(events[1].isAutoRepeat);
    EXPECT_TRUE(events[2].isAutoRepeat);
    EXPECT_TRUE(events[3].isAutoRepeat);
    EXPECT_EQ(events[3].text, "B");
    EXPECT_EQ(events[3].keyCode, 11);
    // The repeat of a key that was never down (the last record) is nothing.
}

TEST(EvdevTranslator, CapsLockTurnsWithItsPressAndShiftsLetters) {
    Stream s;
    auto events =
        s.feed({key(KEY_CAPSLOCK, 1), syn(), key(KEY_CAPSLOCK, 0), syn(), key(KEY_A, 1), syn(), key(KEY_1, 1), syn()});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, InputEventType::flagsChanged);
    EXPECT_EQ(events[0].keyCode, 57);
    EXPECT_EQ(events[0].flags(), EventFlags::capsLock);
    EXPECT_EQ(events[1].flags(), EventFlags::capsLock);  // its release keeps the lock on
    EXPECT_EQ(events[2].text, "A");
    EXPECT_EQ(events[3].text, "1");
    EXPECT_TRUE(s.translator.capsLockOn());
    auto off = s.feed({key(KEY_CAPSLOCK, 1), syn(), key(KEY_CAPSLOCK, 0), syn(), key(KEY_A, 0), syn()});
    EXPECT_EQ(off[0].flags(), 0u);
    EXPECT_EQ(off[2].text, "a");
}

TEST(EvdevTranslator, ADeadKeyTypesNothingAndTheNextKeyTypesTheComposedCharacter) {
    auto keymap = usKeymap("intl");
    ASSERT_TRUE(keymap);
    if (!keymap->hasCompose()) GTEST_SKIP() << "no compose table for en_US.UTF-8 here";
    Stream s(keymap);
    auto events = s.feed({key(KEY_APOSTROPHE, 1), syn(), key(KEY_APOSTROPHE, 0), syn(), key(KEY_E, 1), syn()});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text, "");
    EXPECT_EQ(events[2].text, "é");
}

TEST(EvdevTranslator, ButtonsHaveTheStoredNumbers) {
    struct Case {
        std::uint16_t code;
        InputEventType down;
        InputEventType up;
        std::int64_t number;
    };
    const Case cases[] = {
        {BTN_LEFT, InputEventType::leftMouseDown, InputEventType::leftMouseUp, 0},
        {BTN_RIGHT, InputEventType::rightMouseDown, InputEventType::rightMouseUp, 1},
        {BTN_MIDDLE, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 2},
        {BTN_SIDE, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 3},
        {BTN_EXTRA, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 4},
        {BTN_FORWARD, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 5},
        {BTN_BACK, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 6},
        {BTN_TASK, InputEventType::otherMouseDown, InputEventType::otherMouseUp, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Stream s;
        auto events = s.feed({key(c.code, 1), syn(), key(c.code, 0), syn()});
        ASSERT_EQ(types(events), (std::vector<InputEventType>{c.down, c.up}));
        EXPECT_EQ(events[0].buttonNumber, c.number);
        EXPECT_EQ(evdevForButtonNumber(c.number), c.code);
    }
    EXPECT_FALSE(evdevForButtonNumber(8));
    // A button with no stored number goes on untouched.
    Stream s;
    s.feed({key(BTN_0, 1), syn()});
    ASSERT_EQ(s.translated.size(), 1u);
    EXPECT_FALSE(s.translated[0].tappable);
}

TEST(EvdevTranslator, MotionMovesThePointerAndBecomesADragWhileAButtonIsDown) {
    Stream s;
    s.translator.setPointerScreens({Rect{{0, 0}, {200, 100}}});
    s.translator.setPointer({100, 50});
    // The press in the same frame comes after the motion, at the new place.
    auto first = s.feed({rel(REL_X, 5), rel(REL_Y, -3), key(BTN_LEFT, 1), syn()});
    ASSERT_EQ(types(first), (std::vector<InputEventType>{InputEventType::mouseMoved, InputEventType::leftMouseDown}));
    EXPECT_EQ(first[0].location, (Point{105, 47}));
    EXPECT_EQ(first[1].location, (Point{105, 47}));
    auto drag = s.feed({rel(REL_X, 500), syn(), key(BTN_LEFT, 0), key(BTN_SIDE, 1), syn(), rel(REL_Y, 1), syn()});
    ASSERT_EQ(types(drag),
              (std::vector<InputEventType>{InputEventType::leftMouseDragged, InputEventType::leftMouseUp,
                                           InputEventType::otherMouseDown, InputEventType::otherMouseDragged}));
    EXPECT_EQ(drag[0].location, (Point{199, 47}));  // kept on the desktop
    EXPECT_EQ(drag[3].buttonNumber, 3);
    EXPECT_EQ(s.translated[0].origin.dx, 5);
    EXPECT_EQ(s.translated[0].origin.dy, -3);
}

TEST(EvdevTranslator, WheelsTiltsAndHighResolutionScrolling) {
    struct Case {
        const char* name;
        std::vector<input_event> records;
        std::int64_t linesY, linesX;
        double pointsY, pointsX;
        bool continuous;
    };
    const Case cases[] = {
        {"a notch up", {rel(REL_WHEEL, 1)}, 1, 0, 36, 0, false},
        {"a notch with the kernel's high-resolution twin",
         {rel(REL_WHEEL, -1), rel(REL_WHEEL_HI_RES, -120)},
         -1,
         0,
         -36,
         0,
         false},
        {"a wheel tilt left", {rel(REL_HWHEEL, -1), rel(REL_HWHEEL_HI_RES, -120)}, 0, -1, 0, -36, false},
        {"a wheel tilt right", {rel(REL_HWHEEL, 1)}, 0, 1, 0, 36, false},
        {"a quarter notch", {rel(REL_WHEEL_HI_RES, 30)}, 0, 0, 9, 0, true},
        {"a notch completed by a part", {rel(REL_WHEEL, 1), rel(REL_WHEEL_HI_RES, 40)}, 1, 0, 12, 0, true},
        {"both axes in parts", {rel(REL_WHEEL_HI_RES, -60), rel(REL_HWHEEL_HI_RES, 15)}, 0, 0, -18, 4.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        auto records = c.records;
        records.push_back(syn());
        auto events = s.feed(records);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, InputEventType::scrollWheel);
        EXPECT_EQ(events[0].lineDeltaY, c.linesY);
        EXPECT_EQ(events[0].lineDeltaX, c.linesX);
        EXPECT_DOUBLE_EQ(events[0].pointDeltaY, c.pointsY);
        EXPECT_DOUBLE_EQ(events[0].pointDeltaX, c.pointsX);
        EXPECT_EQ(events[0].isContinuous, c.continuous);
        EXPECT_EQ(events[0].scrollPhase, ScrollPhase::none);
    }
}

TEST(EvdevTranslator, LostEventsReleaseWhatWentUpAndMakeUpNothing) {
    Stream s;
    s.feed({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_A, 1), syn()});
    // A frame cut short by the loss is dropped whole, and so is everything up to the next report.
    auto lost = s.feed({key(KEY_X, 1), test::dropped(), key(KEY_A, 0), key(KEY_B, 1), syn()});
    EXPECT_TRUE(lost.empty());
    EXPECT_TRUE(s.lastNeedsResync);

    // By now A went up and B went down; shift is still held.
    auto released = Stream::events(s.translator.resync(1, {KEY_LEFTSHIFT, KEY_B}));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].type, InputEventType::keyUp);
    EXPECT_EQ(released[0].keyCode, 0);
    EXPECT_EQ(released[0].flags(), EventFlags::shift);

    // B was never announced: its release is nothing, and a fresh press is a press.
    EXPECT_TRUE(s.feed({key(KEY_B, 2), syn(), key(KEY_B, 0), syn()}).empty());
    auto again = s.feed({key(KEY_B, 1), syn()});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, "B");
    EXPECT_EQ(s.translator.heldBy(1), (std::set<std::uint16_t>{KEY_LEFTSHIFT, KEY_B}));
}

TEST(EvdevTranslator, ADeviceThatGoesReleasesWhatItHeldAndLeavesOtherDevicesAlone) {
    Stream s;
    s.feed({key(KEY_LEFTCTRL, 1), syn()}, 2);
    s.feed({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_A, 1), syn(), key(BTN_LEFT, 1), syn()}, 1);
    auto released = Stream::events(s.translator.removeDevice(1));
    ASSERT_EQ(types(released), (std::vector<InputEventType>{InputEventType::keyUp, InputEventType::flagsChanged,
                                                            InputEventType::leftMouseUp}));
    EXPECT_EQ(released[0].flags(), EventFlags::command | EventFlags::shift);
    EXPECT_EQ(released[1].flags(), EventFlags::command);
    EXPECT_EQ(s.translator.currentFlags(), EventFlags::command);
    EXPECT_TRUE(s.translator.removeDevice(1).empty());
}

TEST(EvdevTranslator, KeysWithoutAVirtualKeyGoOnUntouched) {
    Stream s;
    s.feed({key(KEY_PLAYPAUSE, 1), syn(), key(KEY_KP1, 1), syn()});
    ASSERT_EQ(s.translated.size(), 2u);
    EXPECT_FALSE(s.translated[0].tappable);
    EXPECT_EQ(s.translated[0].origin.records.size(), 1u);
    EXPECT_TRUE(s.translated[1].tappable);
    EXPECT_EQ(s.translated[1].event.keyCode, 83);
    EXPECT_EQ(s.translated[1].event.flags(), EventFlags::numericPad);
}

TEST(EvdevTranslator, WithoutAKeymapKeysStillCome) {
    Stream s(nullptr);
    auto events = s.feed({key(KEY_A, 1), syn()});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyCode, 0);
    EXPECT_EQ(events[0].text, "");
}

TEST(XkbNames, TheEnvironmentComesBeforeTheSystemFile) {
    cvn::test::TemporaryFolder folder;
    {
        std::ofstream file(folder / "keyboard");
        file << "# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"tr\"\nXKBVARIANT=\"f\"\nXKBOPTIONS=\"\"\n";
    }
    MapEnvironment environment{{"XKB_DEFAULT_LAYOUT", "de"}};
    auto names = XkbNames::fromSystem(environment, folder / "keyboard");
    EXPECT_EQ(names, (XkbNames{"", "pc105", "de", "f", ""}));
    EXPECT_EQ(XkbNames::fromSystem(MapEnvironment{}, folder / "missing"), XkbNames{});
    EXPECT_EQ(EvdevKeymap::localeFrom(MapEnvironment{{"LANG", "tr_TR.UTF-8"}}), "tr_TR.UTF-8");
    EXPECT_EQ(EvdevKeymap::localeFrom(MapEnvironment{}), "C");
}

TEST(EvdevKeymap, FindsTheStrokesThatTypeText) {
    auto keymap = usKeymap();
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keymap->strokeFor(U'a'), (EvdevKeymap::Stroke{KEY_A, {}}));
    EXPECT_EQ(keymap->strokeFor(U'A'), (EvdevKeymap::Stroke{KEY_A, {KEY_LEFTSHIFT}}));
    EXPECT_EQ(keymap->strokeFor(U'!'), (EvdevKeymap::Stroke{KEY_1, {KEY_LEFTSHIFT}}));
    EXPECT_EQ(keymap->strokeFor(U'1'), (EvdevKeymap::Stroke{KEY_1, {}}));  // not the keypad's
    EXPECT_EQ(keymap->strokeFor(U'\n'), (EvdevKeymap::Stroke{KEY_ENTER, {}}));
    EXPECT_FALSE(keymap->strokeFor(U'ğ'));
    EXPECT_TRUE(keymap->strokesFor("Hi there!"));
    EXPECT_FALSE(keymap->strokesFor("dağ"));
    EXPECT_FALSE(keymap->strokesFor("\xff"));  // not UTF-8

    auto turkish = EvdevKeymap::compile({"evdev", "pc105", "tr", "", ""}, "");
    ASSERT_TRUE(turkish);
    EXPECT_TRUE(turkish->strokesFor("dağ"));
}

}  // namespace
}  // namespace cvn::linux_backend
