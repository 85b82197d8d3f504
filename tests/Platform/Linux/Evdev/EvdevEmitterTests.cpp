#include <gtest/gtest.h>

#include <cmath>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "EvdevFixtures.hpp"
#include "Platform/Linux/Evdev/EvdevEmitter.hpp"

namespace cvn::linux_backend {
namespace {

using test::key;
using test::rel;
using test::syn;

// A record as "type code value", for readable comparisons.
struct R {
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
    bool operator==(const R&) const = default;
};
std::ostream& operator<<(std::ostream& os, const R& r) {
    return os << "{" << r.type << " " << r.code << " " << r.value << "}";
}
std::vector<R> plain(const std::vector<input_event>& records) {
    std::vector<R> out;
    for (const auto& e : records) out.push_back({e.type, e.code, e.value});
    return out;
}
constexpr R kSyn{EV_SYN, SYN_REPORT, 0};
R down(std::uint16_t code) {
    return {EV_KEY, code, 1};
}
R up(std::uint16_t code) {
    return {EV_KEY, code, 0};
}

std::shared_ptr<const EvdevKeymap> usKeymap() {
    return EvdevKeymap::compile({"evdev", "pc105", "us", "", ""}, "");
}

// Device records through a translator, then out through the emitter by the verdict the test gives.
struct Line {
    EvdevTranslator translator{nullptr};
    EvdevEmitter emitter{usKeymap()};

    std::vector<TranslatedEvent> read(std::vector<input_event> records) {
        std::vector<TranslatedEvent> out;
        for (const auto& r : records)
            for (auto& t : translator.feed(1, r).events) out.push_back(std::move(t));
        return out;
    }
    std::vector<R> pass(std::vector<input_event> records) {
        std::vector<R> out;
        for (const auto& t : read(std::move(records))) {
            auto emitted = plain(emitter.passAsCame(t));
            out.insert(out.end(), emitted.begin(), emitted.end());
        }
        return out;
    }
    std::vector<R> swallow(std::vector<input_event> records) {
        std::vector<R> out;
        for (const auto& t : read(std::move(records))) {
            auto emitted = plain(emitter.swallowed(t));
            out.insert(out.end(), emitted.begin(), emitted.end());
        }
        return out;
    }
    std::vector<R> change(std::vector<input_event> records, const std::function<void(InputEvent&)>& edit) {
        std::vector<R> out;
        for (const auto& t : read(std::move(records))) {
            InputEvent changed = t.event;
            edit(changed);
            auto emitted = plain(emitter.passChanged(t, changed));
            out.insert(out.end(), emitted.begin(), emitted.end());
        }
        return out;
    }
};

TranslatedEvent posted(InputEvent event, EvdevOrigin::Kind kind, std::uint16_t code = 0, std::int32_t value = 0) {
    TranslatedEvent t;
    t.event = std::move(event);
    t.origin.kind = kind;
    t.origin.code = code;
    t.origin.value = value;
    t.origin.posted = true;
    return t;
}

TEST(EvdevEmitter, EventsThatPassGoOnAsTheyCame) {
    Line line;
    EXPECT_EQ(line.pass({key(KEY_LEFTSHIFT, 1), syn(), key(KEY_A, 1), syn(), key(KEY_A, 0), syn()}),
              (std::vector<R>{down(KEY_LEFTSHIFT), kSyn, down(KEY_A), kSyn, up(KEY_A), kSyn}));
    EXPECT_EQ(
        line.pass({rel(REL_X, 3), rel(REL_WHEEL, 1), rel(REL_WHEEL_HI_RES, 120), syn()}),
        (std::vector<R>{{EV_REL, REL_X, 3}, kSyn, {EV_REL, REL_WHEEL, 1}, {EV_REL, REL_WHEEL_HI_RES, 120}, kSyn}));
    EXPECT_EQ(line.emitter.held(), (std::set<std::uint16_t>{KEY_LEFTSHIFT}));
}

TEST(EvdevEmitter, AddedFlagsHoldTheirModifierKeysUntilAnEventNoLongerCarriesThem) {
    Line line;
    constexpr std::uint64_t hyper = EventFlags::command | EventFlags::option | EventFlags::control | EventFlags::shift;
    // The Hyper key: its press swallowed, the chord's key changed to carry all four modifiers.
    EXPECT_EQ(line.swallow({key(KEY_CAPSLOCK, 1), syn()}), std::vector<R>{});
    auto chord =
        line.change({key(KEY_T, 1), syn(), key(KEY_T, 0), syn()}, [](InputEvent& e) { e.setFlags(e.flags() | hyper); });
    EXPECT_EQ(chord, (std::vector<R>{down(KEY_LEFTSHIFT), down(KEY_LEFTCTRL), down(KEY_LEFTALT), down(KEY_LEFTMETA),
                                     down(KEY_T), kSyn, up(KEY_T), kSyn}));
    // Its release, swallowed, lets them go.
    EXPECT_EQ(line.swallow({key(KEY_CAPSLOCK, 0), syn()}),
              (std::vector<R>{up(KEY_LEFTSHIFT), up(KEY_LEFTCTRL), up(KEY_LEFTALT), up(KEY_LEFTMETA), kSyn}));
    EXPECT_TRUE(line.emitter.held().empty());
}

TEST(EvdevEmitter, ASwallowedModifierDoesNotComeBackWithTheFlagsOfLaterKeys) {
    Line line;
    EXPECT_EQ(line.swallow({key(KEY_RIGHTCTRL, 1), syn()}), std::vector<R>{});
    // The next key carries command (the key is down), but the desktop never saw it go down.
    EXPECT_EQ(line.pass({key(KEY_A, 1), syn()}), (std::vector<R>{down(KEY_A), kSyn}));
    // Its release has nothing to release; afterwards a fresh press goes on again.
    EXPECT_EQ(line.pass({key(KEY_RIGHTCTRL, 0), syn()}), std::vector<R>{});
    EXPECT_EQ(line.pass({key(KEY_RIGHTCTRL, 1), syn()}), (std::vector<R>{down(KEY_RIGHTCTRL), kSyn}));
}

// A chord's key taken while Alt or Super is down on the output: a Control tap goes out in its place, so the window in
// front sees no lone tap of the modifier; with Control already down, or a key that reaches the desktop, nothing does.
TEST(EvdevEmitter, ATakenKeyUnderAltOrSuperIsMaskedByAControlTap) {
    const std::vector<R> mask{down(KEY_LEFTCTRL), kSyn, up(KEY_LEFTCTRL), kSyn};
    struct Case {
        std::vector<std::uint16_t> held;  // passed on first
        bool masked;
    };
    for (const Case& c : std::vector<Case>{{{KEY_LEFTALT}, true},
                                           {{KEY_RIGHTMETA}, true},
                                           {{KEY_LEFTALT, KEY_LEFTCTRL}, false},
                                           {{KEY_LEFTSHIFT}, false},
                                           {{}, false}}) {
        SCOPED_TRACE(c.held.size());
        Line line;
        for (std::uint16_t code : c.held) line.pass({key(code, 1), syn()});
        EXPECT_EQ(line.swallow({key(KEY_SPACE, 1), syn()}), c.masked ? mask : std::vector<R>{});
        // Its repeat and release add nothing; the modifiers stay down as the user holds them.
        EXPECT_EQ(line.swallow({key(KEY_SPACE, 2), syn(), key(KEY_SPACE, 0), syn()}), std::vector<R>{});
        EXPECT_EQ(line.emitter.held(), std::set<std::uint16_t>(c.held.begin(), c.held.end()));
    }
    // A swallowed modifier press is no chord's key.
    Line line;
    line.pass({key(KEY_LEFTALT, 1), syn()});
    EXPECT_EQ(line.swallow({key(KEY_RIGHTSHIFT, 1), syn()}), std::vector<R>{});
}

TEST(EvdevEmitter, ChangedScrollsAreRebuiltInLinesAndHighResolution) {
    Line line;
    auto reversed = line.change({rel(REL_WHEEL, 1), rel(REL_WHEEL_HI_RES, 120), syn()},
                                [](InputEvent& e) { e.lineDeltaY = -e.lineDeltaY; });
    EXPECT_EQ(reversed, (std::vector<R>{{EV_REL, REL_WHEEL, -1}, {EV_REL, REL_WHEEL_HI_RES, -120}, kSyn}));
    auto tilt = line.change({rel(REL_HWHEEL, 1), syn()}, [](InputEvent& e) { e.lineDeltaX = 3; });
    EXPECT_EQ(tilt, (std::vector<R>{{EV_REL, REL_HWHEEL, 3}, {EV_REL, REL_HWHEEL_HI_RES, 360}, kSyn}));
}

TEST(EvdevEmitter, PixelScrollsBecomeHighResolutionAmountsWithLinesAtWholeNotches) {
    struct Case {
        const char* name;
        std::vector<double> pixels;
        std::vector<std::vector<R>> expected;
    };
    const Case cases[] = {
        {"one step", {36}, {{{EV_REL, REL_WHEEL_HI_RES, 120}, {EV_REL, REL_WHEEL, 1}, kSyn}}},
        {"three thirds of a notch",
         {12, 12, 12},
         {{{EV_REL, REL_WHEEL_HI_RES, 40}, kSyn},
          {{EV_REL, REL_WHEEL_HI_RES, 40}, kSyn},
          {{EV_REL, REL_WHEEL_HI_RES, 40}, {EV_REL, REL_WHEEL, 1}, kSyn}}},
        {"fractions carried",
         {1, 1, 1},
         {{{EV_REL, REL_WHEEL_HI_RES, 3}, kSyn},
          {{EV_REL, REL_WHEEL_HI_RES, 3}, kSyn},
          {{EV_REL, REL_WHEEL_HI_RES, 4}, kSyn}}},
        {"down", {-45}, {{{EV_REL, REL_WHEEL_HI_RES, -150}, {EV_REL, REL_WHEEL, -1}, kSyn}}},
        {"not a number", {std::nan("")}, {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EvdevEmitter emitter(nullptr);
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            InputEvent e;
            e.type = InputEventType::scrollWheel;
            e.isContinuous = true;
            e.pointDeltaY = c.pixels[i];
            e.sourceUserData = EventTags::smoothScroll;
            EXPECT_EQ(plain(emitter.passAsCame(posted(e, EvdevOrigin::Kind::scroll))), c.expected[i]) << i;
        }
    }
}

TEST(EvdevEmitter, PostedTextIsTypedWithTheModifiersItsCharactersNeed) {
    EvdevEmitter emitter(usKeymap());
    InputEvent e;
    e.type = InputEventType::keyDown;
    e.text = "a!";
    auto typed = plain(emitter.passAsCame(posted(e, EvdevOrigin::Kind::key, KEY_A, 1)));
    EXPECT_EQ(typed, (std::vector<R>{down(KEY_A), up(KEY_A), kSyn, down(KEY_LEFTSHIFT), down(KEY_1), up(KEY_1), kSyn,
                                     up(KEY_LEFTSHIFT), kSyn}));
    // The key up of a text event has nothing left to type.
    e.type = InputEventType::keyUp;
    EXPECT_TRUE(emitter.passAsCame(posted(e, EvdevOrigin::Kind::key, KEY_A, 0)).empty());
}

TEST(EvdevEmitter, PostedKeysAndButtonsCarryTheirFlags) {
    EvdevEmitter emitter(nullptr);
    InputEvent paste;
    paste.type = InputEventType::keyDown;
    paste.keyCode = 9;  // V
    paste.setFlags(EventFlags::command);
    EXPECT_EQ(plain(emitter.passAsCame(posted(paste, EvdevOrigin::Kind::key, KEY_V, 1))),
              (std::vector<R>{down(KEY_LEFTCTRL), down(KEY_V), kSyn}));
    paste.type = InputEventType::keyUp;
    EXPECT_EQ(plain(emitter.passAsCame(posted(paste, EvdevOrigin::Kind::key, KEY_V, 0))),
              (std::vector<R>{up(KEY_V), kSyn}));
    InputEvent click;
    click.type = InputEventType::otherMouseDown;
    click.buttonNumber = 3;
    EXPECT_EQ(plain(emitter.passAsCame(posted(click, EvdevOrigin::Kind::button))),
              (std::vector<R>{up(KEY_LEFTCTRL), down(BTN_SIDE), kSyn}));
    // A release of what the output never pressed is not sent.
    click.type = InputEventType::otherMouseUp;
    click.buttonNumber = 4;
    EXPECT_TRUE(emitter.passAsCame(posted(click, EvdevOrigin::Kind::button)).empty());
}

TEST(EvdevEmitter, ReleaseAllLetsGoOfEverythingOnce) {
    Line line;
    line.pass({key(KEY_LEFTMETA, 1), syn(), key(KEY_Q, 1), syn(), key(BTN_RIGHT, 1), syn()});
    EXPECT_EQ(plain(line.emitter.releaseAll()), (std::vector<R>{up(KEY_Q), up(KEY_LEFTMETA), up(BTN_RIGHT), kSyn}));
    EXPECT_TRUE(line.emitter.releaseAll().empty());
}

}  // namespace
}  // namespace cvn::linux_backend
