#include <gtest/gtest.h>

#include <string>

#include "CVNKit/Platform/InputEvent.hpp"

namespace cvn {
namespace {

TEST(InputEvent, TagsAreFourCharactersReadBigEndian) {
    EXPECT_EQ(fourCharCode("CVNH"), 0x43564E48);
    EXPECT_EQ(fourCharCode("CVNS"), 0x43564E53);
    EXPECT_EQ(fourCharCode("CVNA"), 0x43564E41);
    InputEvent event;
    event.sourceUserData = EventTags::smoothScroll;
    EXPECT_TRUE(event.hasTag(EventTags::smoothScroll));
    EXPECT_FALSE(event.hasTag(EventTags::hyperKey));
}

TEST(InputEvent, MasksHaveOneBitPerTypeAndNoneForTheNotifications) {
    using T = InputEventType;
    // Every type the event tap listens to: the mouse buttons and moves, the keys, scrolling, the other buttons.
    EXPECT_EQ(eventMask({T::leftMouseDown, T::leftMouseUp, T::rightMouseDown, T::rightMouseUp, T::mouseMoved,
                         T::leftMouseDragged, T::rightMouseDragged, T::keyDown, T::keyUp, T::flagsChanged,
                         T::scrollWheel, T::otherMouseDown, T::otherMouseUp}),
              0x6401CFEu);
    EXPECT_EQ(eventMaskBit(T::tapDisabledByTimeout), 0u);
    EXPECT_EQ(eventMaskBit(T::tapDisabledByUserInput), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(T::tapDisabledByTimeout), 0xFFFFFFFEu);
    EXPECT_TRUE(isTapNotification(T::tapDisabledByUserInput));
    EXPECT_TRUE(isKeyboardEventType(T::flagsChanged));
    EXPECT_FALSE(isKeyboardEventType(T::scrollWheel));
}

TEST(InputEvent, TextPrefixKeepsWholeCharactersWithinTheUtf16Units) {
    InputEvent event;
    event.text = "ab";
    EXPECT_EQ(event.textPrefix(8), "ab");
    EXPECT_EQ(event.textPrefix(1), "a");
    event.text = "1234567😀";  // the emoji takes two units
    EXPECT_EQ(event.textPrefix(8), "1234567");
    EXPECT_EQ(event.textPrefix(9), "1234567😀");
    event.text = "éü";
    EXPECT_EQ(event.textPrefix(8), "éü");
    EXPECT_EQ(event.textPrefix(0), "");
}

TEST(InputEvent, ButtonNumbersAndEventTypesReadEachOtherBack) {
    using T = InputEventType;
    struct Case {
        std::int64_t button;
        T down, up;
    };
    const Case cases[] = {
        {MouseButtonNumber::left, T::leftMouseDown, T::leftMouseUp},
        {MouseButtonNumber::right, T::rightMouseDown, T::rightMouseUp},
        {MouseButtonNumber::middle, T::otherMouseDown, T::otherMouseUp},
        {5, T::otherMouseDown, T::otherMouseUp},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buttonEventType(c.button, true), c.down) << c.button;
        EXPECT_EQ(buttonEventType(c.button, false), c.up) << c.button;
        // The other-button types carry the number; left and right are told by their types.
        EXPECT_EQ(buttonNumberOf(c.down, c.button), c.button);
        EXPECT_EQ(buttonNumberOf(c.up, 9), c.button <= MouseButtonNumber::right ? c.button : 9);
    }
}

}  // namespace
}  // namespace cvn
