// The trigger picker's menu as data: its entries, their order, labels and the values they set.
#include <gtest/gtest.h>

#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"

namespace cvn {
namespace {

using TriggerMenuCatalog::Entry;
using TriggerMenuCatalog::Item;

const Entry& entry(const std::string& title) {
    for (const Entry& e : TriggerMenuCatalog::entries())
        if (e.title == title) return e;
    static const Entry none;
    ADD_FAILURE() << "no entry " << title;
    return none;
}

std::vector<std::string> labels(const Entry& e) {
    std::vector<std::string> made;
    for (const Item& item : e.items) made.push_back(item.label);
    return made;
}

TEST(TriggerMenuCatalog, SixEntriesInTheirOrderWithTheChordInLinuxNames) {
    std::vector<std::string> titles;
    for (const Entry& e : TriggerMenuCatalog::entries()) titles.push_back(e.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Trackpad Gesture", "Magic Mouse Gesture", "Mouse Button", "Drawing Shape",
                                        "Keyboard Shortcut (Ctrl+Alt+G)", "Key Sequence (;;go)"}));
    const auto& all = TriggerMenuCatalog::entries();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(all[i].isSubmenu()) << all[i].title;
        EXPECT_FALSE(all[i].value) << all[i].title;
    }
    EXPECT_FALSE(all[4].isSubmenu());
    EXPECT_EQ(all[4].value, TriggerKind::keyboardShortcut({5, CVNModifierFlags(3), "G", KeyPressMode::singlePress}));
    EXPECT_EQ(all[5].value, TriggerKind::keySequence(";;go"));
}

TEST(TriggerMenuCatalog, TrackpadGesturesAreAllTwentySixWithTheirDisplayNames) {
    const Entry& trackpad = entry("Trackpad Gesture");
    ASSERT_EQ(trackpad.items.size(), 26u);
    EXPECT_EQ(trackpad.items.front(),
              (Item{"2-Finger Swipe Left", TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerSwipeLeft)}));
    EXPECT_EQ(trackpad.items[16].label, "TipTap Left");
    EXPECT_EQ(trackpad.items[21].label, "Rotate Counter-Clockwise");
    EXPECT_EQ(trackpad.items.back(),
              (Item{"Corner Tap Top-Right", TriggerKind::trackpadGesture(TrackpadGestureType::cornerTapTopRight)}));
}

TEST(TriggerMenuCatalog, MagicMouseGesturesCarryThePickersOwnLabels) {
    EXPECT_EQ(
        labels(entry("Magic Mouse Gesture")),
        (std::vector<std::string>{
            "Magic Mouse 1-Finger Tap", "Magic Mouse 2-Finger Tap", "Magic Mouse 3-Finger Middle Click",
            "Magic Mouse 2-Finger Swipe Left", "Magic Mouse 2-Finger Swipe Right", "Magic Mouse 2-Finger Swipe Up",
            "Magic Mouse 2-Finger Swipe Down", "Magic Mouse TipTap Left", "Magic Mouse TipTap Right"}));
    EXPECT_EQ(entry("Magic Mouse Gesture").items[2].value,
              TriggerKind::magicMouseGesture(MagicMouseGestureType::threeFingerTap));
}

TEST(TriggerMenuCatalog, MouseButtonsAndTiltsSetNoModifiers) {
    const Entry& mouse = entry("Mouse Button");
    EXPECT_EQ(labels(mouse),
              (std::vector<std::string>{"Middle Click (Button 3)", "Mouse Button 4 (Back)", "Mouse Button 5 (Forward)",
                                        "Mouse Button 6", "Mouse Button 7", "Wheel Tilt Left", "Wheel Tilt Right"}));
    const MouseButtonType order[] = {MouseButtonType::middle,   MouseButtonType::button4, MouseButtonType::button5,
                                     MouseButtonType::button6,  MouseButtonType::button7, MouseButtonType::tiltLeft,
                                     MouseButtonType::tiltRight};
    for (std::size_t i = 0; i < mouse.items.size(); ++i)
        EXPECT_EQ(mouse.items[i].value, TriggerKind::mouseButton(order[i], CVNModifierFlags())) << i;
}

TEST(TriggerMenuCatalog, DrawingShapesAreTheEightBuiltInOnes) {
    const Entry& drawing = entry("Drawing Shape");
    EXPECT_EQ(labels(drawing),
              (std::vector<std::string>{"Draw: Circle", "Draw: Z", "Draw: L", "Draw: V", "Draw: Checkmark",
                                        "Draw: Caret", "Draw: ArrowRight", "Draw: ArrowLeft"}));
    EXPECT_EQ(drawing.items[4].value, TriggerKind::drawingGesture("Checkmark"));
}

TEST(TriggerMenuCatalog, PressModesAndFixedTexts) {
    struct Row {
        KeyPressMode mode;
        std::size_t index;
        const char* label;
    };
    for (const Row& row : {Row{KeyPressMode::singlePress, 0, "Single"}, Row{KeyPressMode::doubleTap, 1, "Double Tap"},
                           Row{KeyPressMode::longPress, 2, "Long Press"}}) {
        EXPECT_EQ(TriggerMenuCatalog::pressModeIndex(row.mode), row.index);
        EXPECT_EQ(TriggerMenuCatalog::kPressModes[row.index].label, row.label);
        EXPECT_EQ(TriggerMenuCatalog::kPressModes[row.index].mode, row.mode);
    }
    EXPECT_EQ(TriggerMenuCatalog::kMenuTitle, "Change Trigger Type");
    EXPECT_EQ(TriggerMenuCatalog::kTriggerLabel, "Trigger:");
    EXPECT_EQ(TriggerMenuCatalog::kRecordLabel, "Record Shortcut:");
    EXPECT_EQ(TriggerMenuCatalog::kSequencePlaceholder, "Typed Sequence");
}

}  // namespace
}  // namespace cvn
