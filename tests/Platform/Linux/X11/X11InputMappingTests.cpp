#include "Platform/Linux/X11/X11InputMapping.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11PostLedger.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using Kind = XGrab::Kind;

constexpr std::uint16_t kVirtualK = 40;
constexpr std::uint8_t kXK = KEY_K + 8;

TEST(X11InputMapping, ChordsAreGrabbedWithEveryLockVariant) {
    const XModifierMasks masks;  // Lock 0x2, Num Lock on Mod2 (0x10)
    struct Case {
        const char* name;
        InterestItem item;
        std::vector<XGrab> grabs;
    };
    const std::vector<Case> cases{
        {"⌘K is Control+K", InterestItem::chord(kVirtualK, CVNModifierFlags::command),
         {{Kind::key, kXK, 0x04}, {Kind::key, kXK, 0x06}, {Kind::key, kXK, 0x14}, {Kind::key, kXK, 0x16}}},
        {"⌃⌥ is Super+Alt", InterestItem::chord(kVirtualK, CVNModifierFlags::control | CVNModifierFlags::option),
         {{Kind::key, kXK, 0x48}, {Kind::key, kXK, 0x4A}, {Kind::key, kXK, 0x58}, {Kind::key, kXK, 0x5A}}},
        {"no modifiers", InterestItem::chord(kVirtualK, {}),
         {{Kind::key, kXK, 0x00}, {Kind::key, kXK, 0x02}, {Kind::key, kXK, 0x10}, {Kind::key, kXK, 0x12}}},
        {"the Hyper source key, whatever is held", InterestItem::key(57), {{Kind::key, KEY_CAPSLOCK + 8, kXAnyModifier}}},
        {"fn cannot be pressed here", InterestItem::chord(kVirtualK, CVNModifierFlags::function), {}},
        {"a position a PC keyboard lacks", InterestItem::chord(63, {}), {}},
        {"button 5 is X button 9", InterestItem::mouseButton(4, CVNModifierFlags::shift),
         {{Kind::button, 9, 0x01}, {Kind::button, 9, 0x03}, {Kind::button, 9, 0x11}, {Kind::button, 9, 0x13}}},
        {"a tilt left is X button 6", InterestItem::anyMouseButton(100), {{Kind::button, 6, kXAnyModifier}}},
        {"the left button is never taken", InterestItem::anyMouseButton(0), {}},
        {"the wheel is buttons 4 to 7",
         InterestItem::scrollWheel(),
         {{Kind::button, 4, kXAnyModifier}, {Kind::button, 5, kXAnyModifier}, {Kind::button, 6, kXAnyModifier},
          {Kind::button, 7, kXAnyModifier}}},
        {"the whole keyboard is an active grab", InterestItem::wholeKeyboard(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(X11InputMapping::grabsFor(c.item, masks), c.grabs) << c.name;

    // Where the server keeps Num Lock and Super elsewhere, the grabs follow.
    XModifierMasks other;
    other.numLock = 0x80;  // Mod5
    other.super = 0x20;    // Mod3
    EXPECT_EQ(X11InputMapping::grabsFor(InterestItem::chord(kVirtualK, CVNModifierFlags::control), other),
              (std::vector<XGrab>{{Kind::key, kXK, 0x20}, {Kind::key, kXK, 0x22}, {Kind::key, kXK, 0xA0},
                                  {Kind::key, kXK, 0xA2}}));
}

TEST(X11InputMapping, ButtonsAndWheelClicks) {
    struct Case {
        std::uint8_t xButton;
        std::optional<std::int64_t> number;
    };
    for (const Case& c : std::vector<Case>{{1, 0}, {2, 2}, {3, 1}, {8, 3}, {9, 4}, {10, 5}, {11, 6}, {12, 7},
                                           {4, std::nullopt}, {7, std::nullopt}}) {
        EXPECT_EQ(X11InputMapping::buttonNumberForXButton(c.xButton), c.number) << int(c.xButton);
        if (c.number) {
            EXPECT_EQ(X11InputMapping::xButtonForButtonNumber(*c.number), c.xButton);
        }
    }
    EXPECT_EQ(X11InputMapping::xButtonForButtonNumber(100), 6);
    EXPECT_EQ(X11InputMapping::xButtonForButtonNumber(101), 7);
    EXPECT_FALSE(X11InputMapping::xButtonForButtonNumber(-1));

    // Up is positive on axis 1; X button 6 scrolls left, which is the tilt to the left (a negative delta).
    auto up = X11InputMapping::wheelStepForXButton(4);
    auto left = X11InputMapping::wheelStepForXButton(6);
    ASSERT_TRUE(up && left);
    EXPECT_EQ(up->lineDeltaY, 1);
    EXPECT_EQ(left->lineDeltaX, -1);
    EXPECT_EQ(X11InputMapping::wheelStepForXButton(5)->lineDeltaY, -1);
    EXPECT_EQ(X11InputMapping::wheelStepForXButton(7)->lineDeltaX, 1);
    EXPECT_FALSE(X11InputMapping::wheelStepForXButton(8));

    using Clicks = std::vector<X11InputMapping::WheelClicks>;
    auto same = [](const Clicks& a, const Clicks& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].button != b[i].button || a[i].count != b[i].count) return false;
        return true;
    };
    EXPECT_TRUE(same(X11InputMapping::wheelClicksForLines(3, 0), Clicks{{4, 3}}));
    EXPECT_TRUE(same(X11InputMapping::wheelClicksForLines(-2, -1), Clicks{{5, 2}, {6, 1}}));
    EXPECT_TRUE(same(X11InputMapping::wheelClicksForLines(0, 0), Clicks{}));
    // An absurd amount is limited rather than posted for minutes.
    EXPECT_TRUE(same(X11InputMapping::wheelClicksForLines(std::numeric_limits<std::int32_t>::min(), 0),
                     Clicks{{5, X11InputMapping::kMaxWheelClicks}}));
}

TEST(ScrollValuatorLines, WholeIncrementsBecomeLinesAndTheRestIsKept) {
    ScrollValuatorLines lines;
    lines.setDevice(12, {{2, {ScrollValuatorLines::Axis::vertical, 15}},
                         {3, {ScrollValuatorLines::Axis::horizontal, -15}}});
    EXPECT_TRUE(lines.isScrollValuator(12, 2));
    EXPECT_FALSE(lines.isScrollValuator(12, 0));
    EXPECT_FALSE(lines.isScrollValuator(13, 2));

    // The first value only sets where the valuator starts.
    EXPECT_EQ(lines.add(12, 2, 300).lineDeltaY, 0);
    EXPECT_EQ(lines.add(12, 2, 310).lineDeltaY, 0);   // two thirds of a line
    EXPECT_EQ(lines.add(12, 2, 320).lineDeltaY, -1);  // a line down, a third left over
    EXPECT_EQ(lines.add(12, 2, 350).lineDeltaY, -2);
    EXPECT_EQ(lines.add(12, 2, 305).lineDeltaY, 2);  // three lines back up, less the third still owed
    // An inverted horizontal valuator: growing values scroll left.
    EXPECT_EQ(lines.add(12, 3, 0).lineDeltaX, 0);
    EXPECT_EQ(lines.add(12, 3, 30).lineDeltaX, -2);

    // After a reset the next value starts afresh, however far it jumped.
    lines.reset(12);
    EXPECT_EQ(lines.add(12, 2, 9000).lineDeltaY, 0);
    EXPECT_EQ(lines.add(12, 2, 9015).lineDeltaY, -1);
    // Nonsense increments are ignored.
    lines.setDevice(14, {{0, {ScrollValuatorLines::Axis::vertical, 0}}});
    EXPECT_FALSE(lines.isScrollValuator(14, 0));
}

TEST(X11PostLedger, TheProgramsEventsComeBackWithTheirMarksAndOthersMatchNothing) {
    X11PostLedger ledger;
    using K = X11PostLedger::Kind;
    const X11PostLedger::Mark action{0x43564E41, 0x100000, false, false};
    const X11PostLedger::Mark helper{0x43564E41, 0x100000, false, true};
    Duration now = 10s;
    ledger.expect(K::keyPress, 37, helper, now);
    ledger.expect(K::keyPress, 29, action, now);
    ledger.expect(K::keyRelease, 29, action, now);
    ledger.expect(K::keyRelease, 37, helper, now);

    // Another client's key (xdotool) matches nothing and takes nothing off the list.
    EXPECT_FALSE(ledger.match(K::keyPress, 40, now));
    EXPECT_EQ(ledger.match(K::keyPress, 37, now), helper);
    EXPECT_EQ(ledger.match(K::keyPress, 29, now), action);
    // A press is never taken for a release.
    EXPECT_FALSE(ledger.match(K::keyPress, 29, now));
    EXPECT_EQ(ledger.match(K::keyRelease, 29, now), action);
    EXPECT_EQ(ledger.size(), 1u);

    // A failed post is forgotten; an entry that never came back goes stale.
    auto lost = ledger.expect(K::buttonPress, 9, action, now);
    ledger.forget(lost);
    EXPECT_FALSE(ledger.match(K::buttonPress, 9, now));
    EXPECT_FALSE(ledger.match(K::keyRelease, 37, now + X11PostLedger::kLifetime + 1ms));
    EXPECT_EQ(ledger.size(), 0u);

    // The same event posted twice comes back oldest first.
    const X11PostLedger::Mark first{1, 0, false, false}, second{2, 0, true, false};
    ledger.expect(K::keyPress, 50, first, now);
    ledger.expect(K::keyPress, 50, second, now);
    EXPECT_EQ(ledger.match(K::keyPress, 50, now)->tag, 1);
    EXPECT_TRUE(ledger.match(K::keyPress, 50, now)->isAutoRepeat);
}

TEST(X11InputTapOpen, WithoutAnXServerTheBackendIsUnavailable) {
    for (const MapEnvironment& environment : {MapEnvironment{}, MapEnvironment{{"DISPLAY", ":999"}}}) {
        auto opened = X11InputTap::open(environment);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().domain, kInputTapErrorDomain);
        EXPECT_EQ(opened.error().code, static_cast<std::int64_t>(InputTapErrorCode::unavailable));
    }
}

}  // namespace
}  // namespace cvn::linux_backend
