#include <gtest/gtest.h>

#include "SimulatedDesktopStory.hpp"

namespace cvn {
namespace {

using test::Story;
using V = AccessibilityValue;

TEST(SimulatedDesktop, InputThatReachesTheSystemActsOnTheModel) {
    Story s;
    auto field = s.desktop.focus(s.notes, {.value = "hello world", .selectedText = "world"});
    s.desktop.input().typeKey(0);  // A
    s.desktop.input().holdModifiers(CVNModifierFlags::command);
    s.desktop.input().typeKey(9);  // ⌘V types nothing
    s.desktop.input().holdModifiers({});
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a");
    ASSERT_TRUE(s.ax.setAttribute(field, AXNames::selectedText, V::ofString("!")));
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a!");

    // A click on the part of Mail's window that shows brings Mail forward; one on the bare desktop changes nothing.
    s.desktop.input().moveMouse({1050, 650});
    s.desktop.input().clickButton(MouseButtonNumber::left);
    EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
    EXPECT_EQ(*s.ax.elementAtPosition({600, 400}), s.mailWindow);
    s.desktop.input().moveMouse({1300, 850});
    s.desktop.input().clickButton(MouseButtonNumber::left);
    EXPECT_EQ(s.workspace.frontmostApplication()->processIdentifier, s.mail);
    s.executor.runUntilIdle();
    ASSERT_EQ(s.notifications.size(), 1u);
    EXPECT_EQ(s.notifications[0].application->bundleIdentifier, "com.example.mail");

    s.desktop.input().typeKey(0);  // Mail has no focused field: Notes' field keeps its text
    EXPECT_EQ(s.desktop.focusState(field)->value, "hello a!");
}

}  // namespace
}  // namespace cvn
