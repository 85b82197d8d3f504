#include "Corvane/App/Authoring/TriggerMenuCatalog.hpp"

#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Input/DrawingRecognizer.hpp"

namespace cvn::TriggerMenuCatalog {
namespace {

constexpr std::uint16_t kKeyG = 5;

std::vector<Entry> makeEntries() {
    std::vector<Entry> made;
    Entry trackpad{"Trackpad Gesture", {}, std::nullopt};
    for (const auto& [gesture, raw] : RawValues<TrackpadGestureType>::table)
        trackpad.items.push_back({std::string(displayName(gesture)), TriggerKind::trackpadGesture(gesture)});
    made.push_back(std::move(trackpad));

    Entry magicMouse{"Magic Mouse Gesture", {}, std::nullopt};
    for (const auto& [gesture, raw] : RawValues<MagicMouseGestureType>::table)
        magicMouse.items.push_back({std::string(label(gesture)), TriggerKind::magicMouseGesture(gesture)});
    made.push_back(std::move(magicMouse));

    // A mouse button chosen here never keeps modifiers.
    Entry mouse{"Mouse Button", {}, std::nullopt};
    for (const auto& [button, raw] : RawValues<MouseButtonType>::table)
        mouse.items.push_back({std::string(label(button)), TriggerKind::mouseButton(button, CVNModifierFlags())});
    made.push_back(std::move(mouse));

    Entry drawing{"Drawing Shape", {}, std::nullopt};
    for (std::string_view name : DrawingRecognizer::builtInNames)
        drawing.items.push_back({"Draw: " + std::string(name), TriggerKind::drawingGesture(std::string(name))});
    made.push_back(std::move(drawing));

    // The chord reads as every chord does on this desktop.
    const KeyboardShortcutSpec shortcut = defaultShortcut();
    made.push_back(
        {"Keyboard Shortcut (" + shortcut.displayString() + ")", {}, TriggerKind::keyboardShortcut(shortcut)});
    made.push_back({"Key Sequence (" + std::string(kDefaultSequence) + ")",
                    {},
                    TriggerKind::keySequence(std::string(kDefaultSequence))});
    return made;
}

}  // namespace

KeyboardShortcutSpec defaultShortcut() {
    return {kKeyG, CVNModifierFlags::option | CVNModifierFlags::command, "G", KeyPressMode::singlePress};
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> made = makeEntries();
    return made;
}

std::string_view label(MagicMouseGestureType gesture) {
    switch (gesture) {
        case MagicMouseGestureType::singleFingerTapCenter:
            return "Magic Mouse 1-Finger Tap";
        case MagicMouseGestureType::twoFingerTap:
            return "Magic Mouse 2-Finger Tap";
        case MagicMouseGestureType::threeFingerTap:
            return "Magic Mouse 3-Finger Middle Click";
        case MagicMouseGestureType::twoFingerSwipeLeft:
            return "Magic Mouse 2-Finger Swipe Left";
        case MagicMouseGestureType::twoFingerSwipeRight:
            return "Magic Mouse 2-Finger Swipe Right";
        case MagicMouseGestureType::twoFingerSwipeUp:
            return "Magic Mouse 2-Finger Swipe Up";
        case MagicMouseGestureType::twoFingerSwipeDown:
            return "Magic Mouse 2-Finger Swipe Down";
        case MagicMouseGestureType::tipTapLeft:
            return "Magic Mouse TipTap Left";
        case MagicMouseGestureType::tipTapRight:
            return "Magic Mouse TipTap Right";
    }
    return {};
}

std::string_view label(MouseButtonType button) {
    switch (button) {
        case MouseButtonType::middle:
            return "Middle Click (Button 3)";
        case MouseButtonType::button4:
            return "Mouse Button 4 (Back)";
        case MouseButtonType::button5:
            return "Mouse Button 5 (Forward)";
        case MouseButtonType::button6:
            return "Mouse Button 6";
        case MouseButtonType::button7:
            return "Mouse Button 7";
        case MouseButtonType::tiltLeft:
            return "Wheel Tilt Left";
        case MouseButtonType::tiltRight:
            return "Wheel Tilt Right";
    }
    return {};
}

std::size_t pressModeIndex(KeyPressMode mode) {
    for (std::size_t i = 0; i < kPressModes.size(); ++i)
        if (kPressModes[i].mode == mode) return i;
    return 0;
}

}  // namespace cvn::TriggerMenuCatalog
