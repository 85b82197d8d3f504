#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Actions/AXMenuActions.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using sim::SimulatedDesktop;
using Path = std::vector<std::string>;

// An editor in front with a File menu and an Edit menu holding a Find submenu.
struct Desk {
    ManualExecutor executor;
    SimulatedDesktop desktop{executor};
    ProcessId editor = desktop.launch({.identity = {"org.example.editor", "Editor"}});
    AccessibilityElement file = desktop.addMenuItem(editor, {"File"});
    AccessibilityElement save = desktop.addMenuItem(editor, {"File", "Save"});
    AccessibilityElement find = desktop.addMenuItem(editor, {"Edit", "Find"});
    AccessibilityElement findItem = desktop.addMenuItem(editor, {"Edit", "Find", "Find…"});
    AccessibilityElement findNext = desktop.addMenuItem(editor, {"Edit", "Find", "Find Next"});

    Desk() {
        desktop.bringToFront(editor);
        executor.runUntilIdle();
    }

    bool trigger(const Path& path) {
        return AXMenuActions::triggerMenuItem(desktop.accessibility(), desktop.workspace(), path);
    }
    // Items pressed, as their counts: file, save, find, findItem, findNext.
    std::vector<int> presses() const {
        std::vector<int> counts;
        for (const auto& item : {file, save, find, findItem, findNext}) counts.push_back(desktop.pressCount(item));
        return counts;
    }
};

TEST(AXMenuActions, PressesOnlyTheLastItemOfThePathIgnoringCase) {
    struct Case {
        Path path;
        std::vector<int> presses;
    };
    for (const auto& c : {
             Case{{"file"}, {1, 0, 0, 0, 0}},  // a single entry presses the bar's title, which opens the menu
             Case{{"FILE", "save"}, {0, 1, 0, 0, 0}}, Case{{"Edit", "Find", "Find…"}, {0, 0, 0, 1, 0}},
             Case{{"edit", "find", "find next"}, {0, 0, 0, 0, 1}},
             Case{{"Edit", "Find"}, {0, 0, 1, 0, 0}},  // a submenu as last entry: its item is pressed
         }) {
        Desk desk;
        EXPECT_TRUE(desk.trigger(c.path)) << c.path.back();
        EXPECT_EQ(desk.presses(), c.presses) << c.path.back();
    }
}

TEST(AXMenuActions, AnswersFalseAndPressesNothingWhenThePathCannotBeFollowed) {
    for (const Path& path : {
             Path{},
             Path{"View"},                  // no such menu
             Path{"File", "Open"},          // no such item
             Path{"File", "Save", "Copy"},  // an item with no menu under it
             Path{"Edit", "Find…"},         // an item of the submenu asked for one level too high
             Path{"Edit", "Find", "Find…", "More"},
         }) {
        Desk desk;
        EXPECT_FALSE(desk.trigger(path)) << path.size();
        EXPECT_EQ(desk.presses(), (std::vector<int>{0, 0, 0, 0, 0})) << path.size();
    }
}

TEST(AXMenuActions, AnswersFalseWithoutPermissionOrFrontApplicationOrWhenThePressIsRefused) {
    {
        Desk desk;
        desk.desktop.permissions().set({.accessibilityTrusted = false});
        EXPECT_FALSE(desk.trigger({"File"}));
        EXPECT_EQ(desk.desktop.pressCount(desk.file), 0);
    }
    {
        ManualExecutor executor;
        SimulatedDesktop desktop{executor};
        EXPECT_FALSE(AXMenuActions::triggerMenuItem(desktop.accessibility(), desktop.workspace(), {"File"}));
    }
    {
        Desk desk;
        auto disabled = desk.desktop.addMenuItem(desk.editor, {"File", "Revert"}, /*enabled=*/false);
        EXPECT_FALSE(desk.trigger({"File", "Revert"}));
        EXPECT_EQ(desk.desktop.pressCount(disabled), 0);
    }
}

TEST(AXMenuActions, TakesTheFirstOfTwoEqualTitlesAndAnUnreadableTitleAsEmpty) {
    Desk desk;
    auto first = desk.desktop.addMenuItem(desk.editor, {"Window", "Zoom"});
    auto second = desk.desktop.addMenuItem(desk.editor, {"Window", "Zoom 2"});
    desk.desktop.overrideAttribute(second, std::string(AXNames::title), AccessibilityValue::ofString("zoom"));
    auto numbered = desk.desktop.addMenuItem(desk.editor, {"Window", "7"});
    desk.desktop.overrideAttribute(numbered, std::string(AXNames::title), AccessibilityValue::ofOther("7"));

    EXPECT_TRUE(desk.trigger({"Window", "ZOOM"}));
    EXPECT_EQ(desk.desktop.pressCount(first), 1);
    EXPECT_EQ(desk.desktop.pressCount(second), 0);

    // A title that is a number is no title: "7" does not find it, the empty entry does.
    EXPECT_FALSE(desk.trigger({"Window", "7"}));
    EXPECT_TRUE(desk.trigger({"Window", ""}));
    EXPECT_EQ(desk.desktop.pressCount(numbered), 1);
}

}  // namespace
}  // namespace cvn
