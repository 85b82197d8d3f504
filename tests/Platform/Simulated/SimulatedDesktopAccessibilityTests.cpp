#include <gtest/gtest.h>

#include "SimulatedDesktopStory.hpp"
#include "support/ForwardingAccessibility.hpp"

namespace cvn {
namespace {

using test::Case;
using test::runTable;
using test::Story;
using test::writtenNames;
using V = AccessibilityValue;

TEST(SimulatedDesktopAccessibility, Stories) {
    runTable({
        {"a window moved in the framework's order of writes reads back where it went",
         [](Story& s) {
             Rect target{{0, 25}, {720, 437.5}};
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::size, V::ofSize(target.size)));
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint(target.origin)));
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::size, V::ofSize(target.size)));
             EXPECT_EQ(s.axFrame(s.notesWindow), target);
             EXPECT_EQ(s.desktop.windowFrame(s.notesWindow), target);
             EXPECT_EQ(writtenNames(s.desktop.callsOn(s.notesWindow, "setAttribute")),
                       (std::vector<std::string>{"AXSize {720, 437.5}", "AXPosition {0, 25}", "AXSize {720, 437.5}"}));
             EXPECT_EQ(s.desktop.windowFrame(s.mailWindow), (Rect{{500, 300}, {600, 400}}));
         }},
        {"the window under a point follows the windows as they move",
         [](Story& s) {
             Point overlap{600, 400};
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), s.notesWindow);  // Notes is in front
             ASSERT_TRUE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint({1000, 800})));
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), s.mailWindow);
             EXPECT_EQ(*s.ax.elementAtPosition({150, 150}), AccessibilityElement());  // the bare desktop
             s.desktop.moveWindow(s.mailWindow, {{0, 0}, {300, 300}});                // the user drags it away
             EXPECT_EQ(*s.ax.elementAtPosition(overlap), AccessibilityElement());
             s.desktop.input().moveMouse({1100, 900});
             EXPECT_EQ(s.desktop.windowUnderPointer(), s.notesWindow);
         }},
        {"a menu item is pressed through its path, titles in any case, the first of two alike",
         [](Story& s) {
             auto bold = s.desktop.addMenuItem(s.notes, {"Format", "Font", "Bold"});
             auto twin = s.desktop.addMenuItem(s.notes, {"Format", "Font", "Italic"});
             auto file = s.desktop.addMenuItem(s.notes, {"File", "Save"});
             EXPECT_TRUE(s.pressMenuPath({"format", "FONT", "bold"}));
             EXPECT_EQ(s.desktop.pressCount(bold), 1);
             EXPECT_EQ(s.desktop.pressCount(twin), 0);
             EXPECT_EQ(s.desktop.pressCount(file), 0);
             EXPECT_FALSE(s.pressMenuPath({"Format", "Colour"}));
             auto disabled = s.desktop.addMenuItem(s.notes, {"File", "Print"}, false);
             EXPECT_FALSE(s.pressMenuPath({"File", "Print"}));
             EXPECT_EQ(s.desktop.pressCount(disabled), 0);
             // The menu bar is the frontmost application's: Mail has none.
             s.desktop.bringToFront(s.mail);
             EXPECT_FALSE(s.pressMenuPath({"Format", "Font", "Bold"}));
         }},
        {"without the permission reads give nothing and writes fail",
         [](Story& s) {
             auto permissions = s.desktop.permissions().state();
             permissions.accessibilityTrusted = false;
             s.desktop.permissions().set(permissions);
             auto read = s.ax.attribute(s.notesWindow, AXNames::position);
             ASSERT_FALSE(read);
             EXPECT_EQ(read.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notPermitted));
             EXPECT_FALSE(s.ax.setAttribute(s.notesWindow, AXNames::position, V::ofPoint({0, 0})));
             EXPECT_FALSE(s.ax.isAttributeSettable(s.notesWindow, AXNames::position));
             EXPECT_FALSE(s.ax.elementAtPosition({200, 200}));
             EXPECT_EQ(s.ax.focusedElementRole(), std::nullopt);
             EXPECT_EQ(s.desktop.windowFrame(s.notesWindow), (Rect{{100, 100}, {800, 600}}));
             EXPECT_TRUE(s.ax.applicationElement(s.notes));  // elements can still be made
         }},
        {"each kind of value is told apart",
         [](Story& s) {
             auto app = s.ax.applicationElement(s.notes);
             auto windows = s.ax.attribute(app, AXNames::windows);
             ASSERT_TRUE(windows);
             EXPECT_EQ(windows->kind(), V::Kind::elementList);
             EXPECT_EQ(windows->elements(), (std::vector<AccessibilityElement>{s.notesWindow}));
             EXPECT_EQ(s.ax.attribute(app, AXNames::focusedWindow)->element(), s.notesWindow);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::title)->string(), "Groceries");
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::minimized)->boolean(), false);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::subrole)->string(), "AXStandardWindow");
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::position)->kind(), V::Kind::point);
             EXPECT_EQ(s.ax.attribute(s.notesWindow, AXNames::size)->kind(), V::Kind::size);
             auto bare = s.desktop.openWindow(
                 s.notes, {.title = "Palette", .frame = {{0, 0}, {199, 300}}, .subrole = std::nullopt});
             EXPECT_EQ(s.ax.attribute(bare, AXNames::subrole)->kind(), V::Kind::noValue);
             s.desktop.overrideAttribute(bare, std::string(AXNames::title), V::ofOther("42"));
             auto odd = s.ax.attribute(bare, AXNames::title);
             EXPECT_EQ(odd->kind(), V::Kind::other);
             EXPECT_EQ(odd->string(), std::nullopt);
             auto missing = s.ax.attribute(s.notesWindow, AXNames::selectedText);
             ASSERT_FALSE(missing);
             EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::attributeUnsupported));
         }},
        {"a window that cannot be resized or has a minimum keeps what its application allows",
         [](Story& s) {
             auto fixed =
                 s.desktop.openWindow(s.notes, {.title = "Fixed", .frame = {{10, 10}, {400, 300}}, .resizable = false});
             EXPECT_EQ(s.ax.isAttributeSettable(fixed, AXNames::size).valueOr(true), false);
             EXPECT_EQ(s.ax.isAttributeSettable(fixed, AXNames::position).valueOr(false), true);
             auto refused = s.ax.setAttribute(fixed, AXNames::size, V::ofSize({800, 800}));
             ASSERT_FALSE(refused);
             EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notSettable));
             auto minimal = s.desktop.openWindow(
                 s.notes, {.title = "Min", .frame = {{10, 10}, {400, 300}}, .minimumSize = {300, 200}});
             EXPECT_TRUE(s.ax.setAttribute(minimal, AXNames::size, V::ofSize({100, 500})));
             EXPECT_EQ(s.desktop.windowFrame(minimal)->size, (Size{300, 500}));
             EXPECT_FALSE(s.ax.setAttribute(minimal, AXNames::position, V::ofString("left")));
         }},
        {"the focused element's role and selection, and a notice when the focus moves",
         [](Story& s) {
             auto field = s.desktop.focus(s.notes, {.value = "buy milk and eggs", .selectedText = "milk"});
             auto password = s.desktop.focus(s.mail, {.role = std::string(AXNames::secureTextFieldRole)});
             s.executor.runUntilIdle();
             ASSERT_EQ(s.focusChanges.size(), 1u);  // Mail's focus changed behind the front
             EXPECT_EQ(s.focusChanges[0].element, field);
             auto focused = s.ax.attribute(s.ax.systemWideElement(), AXNames::focusedUIElement);
             ASSERT_TRUE(focused && focused->element());
             EXPECT_EQ(s.ax.attribute(*focused->element(), AXNames::selectedText)->string(), "milk");
             EXPECT_EQ(s.ax.attribute(*focused->element(), AXNames::window)->element(), s.notesWindow);

             s.desktop.bringToFront(s.mail);
             s.executor.runUntilIdle();
             ASSERT_EQ(s.focusChanges.size(), 2u);
             EXPECT_EQ(s.focusChanges[1],
                       (FocusedElementChange{password, std::string(AXNames::secureTextFieldRole), s.mail}));
             EXPECT_EQ(s.ax.focusedElementRole(), "AXSecureTextField");
         }},
        {"a closed window is announced by its hash, the same however the window was reached",
         [](Story& s) {
             auto listed = s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::windows)->elements()->front();
             EXPECT_EQ(listed, s.notesWindow);
             EXPECT_EQ(listed.hash(), s.notesWindow.hash());
             EXPECT_NE(s.notesWindow.hash(), s.mailWindow.hash());
             EXPECT_TRUE(s.desktop.closeWindow(s.notesWindow));
             EXPECT_TRUE(s.destroyed.empty());  // on the main executor
             s.executor.runUntilIdle();
             EXPECT_EQ(s.destroyed, (std::vector<WindowHash>{s.notesWindow.hash()}));
             auto gone = s.ax.attribute(s.notesWindow, AXNames::position);
             ASSERT_FALSE(gone);
             EXPECT_EQ(gone.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::invalidElement));
             EXPECT_TRUE(s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::windows)->elements()->empty());
         }},
        {"an application's enhanced interface switch exists only where the application has one",
         [](Story& s) {
             ProcessId browser =
                 s.desktop.launch({.identity = {"org.example.Browser", "Browser"}, .enhancedUserInterface = true});
             auto app = s.ax.applicationElement(browser);
             EXPECT_EQ(s.ax.attribute(app, AXNames::enhancedUserInterface)->boolean(), true);
             EXPECT_EQ(s.ax.isAttributeSettable(app, AXNames::enhancedUserInterface).valueOr(false), true);
             ASSERT_TRUE(s.ax.setAttribute(app, AXNames::enhancedUserInterface, V::ofBool(false)));
             EXPECT_EQ(s.ax.attribute(app, AXNames::enhancedUserInterface)->boolean(), false);
             EXPECT_FALSE(s.ax.attribute(s.ax.applicationElement(s.notes), AXNames::enhancedUserInterface));
             EXPECT_EQ(*s.ax.processIdentifier(s.mailWindow), s.mail);
             EXPECT_FALSE(s.ax.attribute(s.ax.applicationElement(4242), AXNames::windows));  // no such process
         }},
        {"an application that does not answer fails every call on its elements",
         [](Story& s) {
             s.desktop.setResponding(s.mail, false);
             auto read = s.ax.attribute(s.mailWindow, AXNames::title);
             ASSERT_FALSE(read);
             EXPECT_EQ(read.error().code, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete));
             EXPECT_TRUE(s.ax.attribute(s.notesWindow, AXNames::title));
         }},
    });
}

// The focused window's frame read without waiting: the answer comes on the executor after the delay the story
// sets, and says what the desktop held when it was asked.
TEST(SimulatedDesktopAccessibility, TheFocusedWindowFrameIsAnsweredLaterWithWhatWasThereWhenAsked) {
    test::Story s;
    std::vector<Result<FocusedWindowFrame>> answers;
    auto read = [&] { s.ax.readFocusedWindowFrame(s.executor, [&](auto reading) { answers.push_back(reading); }); };
    read();
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    s.executor.runUntilIdle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->window, s.notesWindow);
    EXPECT_EQ(answers[0]->frame, (Rect{{100, 100}, {800, 600}}));
    EXPECT_EQ(s.desktop.takeLog().back().operation, "readFocusedWindowFrame");

    s.desktop.setFocusedWindowReadDelay(std::chrono::seconds(1));
    read();
    s.desktop.bringToFront(s.mail);
    s.executor.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(answers.size(), 1u);
    s.executor.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]->window, s.notesWindow) << "what was in front when it was asked";

    // The same answers the default reading through the attributes gives.
    s.desktop.setFocusedWindowReadDelay(Duration::zero());
    struct Through final : test::ForwardingAccessibility {
        using ForwardingAccessibility::ForwardingAccessibility;
        void readFocusedWindowFrame(Executor& e, FocusedWindowFrameHandler h) override {
            Accessibility::readFocusedWindowFrame(e, std::move(h));
        }
    } attributes(s.ax);
    attributes.readFocusedWindowFrame(s.executor, [&](auto reading) { answers.push_back(reading); });
    s.executor.runUntilIdle();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2]->window, s.mailWindow);
    EXPECT_EQ(answers[2]->frame, (Rect{{500, 300}, {600, 400}}));

    // Nothing in front: no window; an application that does not answer: cannotComplete; no permission: refused.
    s.desktop.setResponding(s.mail, false);
    read();
    s.executor.runUntilIdle();
    ASSERT_FALSE(answers.back());
    EXPECT_EQ(answers.back().error().code, static_cast<std::int64_t>(AccessibilityErrorCode::cannotComplete));
    s.desktop.quit(s.mail);
    s.desktop.quit(s.notes);
    read();
    s.executor.runUntilIdle();
    ASSERT_TRUE(answers.back());
    EXPECT_TRUE(answers.back()->window.isNull());
    EXPECT_FALSE(answers.back()->frame);
    auto permissions = s.desktop.permissions().state();
    permissions.accessibilityTrusted = false;
    s.desktop.permissions().set(permissions);
    read();
    s.executor.runUntilIdle();
    ASSERT_FALSE(answers.back());
    EXPECT_EQ(answers.back().error().code, static_cast<std::int64_t>(AccessibilityErrorCode::notPermitted));
}

}  // namespace
}  // namespace cvn
