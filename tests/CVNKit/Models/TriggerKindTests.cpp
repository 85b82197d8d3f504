#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/TriggerKind.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

constexpr auto kCommand = CVNModifierFlags::command;
constexpr auto kOption = CVNModifierFlags::option;
constexpr auto kShift = CVNModifierFlags::shift;

const KeyboardShortcutSpec kOptionShiftR{15, kOption | kShift, "R", KeyPressMode::singlePress};

struct TriggerRow {
    const char* name;
    TriggerKind trigger;
    const char* json;
    std::string summary;
    TriggerCategory category;
};

const std::vector<TriggerRow>& triggerRows() {
    static const std::vector<TriggerRow> rows = {
        {"trackpad", TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeUp),
         R"({"trackpadGesture": {"_0": "threeFingerSwipeUp"}})", "3-Finger Swipe Up", TriggerCategory::trackpad},
        {"magic mouse", TriggerKind::magicMouseGesture(MagicMouseGestureType::tipTapLeft),
         R"({"magicMouseGesture": {"_0": "tipTapLeft"}})", "Magic Mouse TipTap Left", TriggerCategory::magicMouse},
        {"button 4 with command", TriggerKind::mouseButton(MouseButtonType::button4, kCommand),
         R"({"mouseButton": {"button": 3, "modifiers": 1}})", "Ctrl+Mouse Button 4 (Back)", TriggerCategory::mouse},
        {"left tilt", TriggerKind::mouseButton(MouseButtonType::tiltLeft, CVNModifierFlags()),
         R"({"mouseButton": {"button": 100, "modifiers": 0}})", "Wheel Tilt Left", TriggerCategory::mouse},
        {"chord", TriggerKind::keyboardShortcut(kOptionShiftR),
         R"({"keyboardShortcut": {"_0": {"keyCode": 15, "keyLabel": "R", "modifiers": 10, "pressMode": "singlePress"}}})",
         "Alt+Shift+R", TriggerCategory::keyboard},
        {"held chord", TriggerKind::keyboardShortcut({15, kOption | kShift, "R", KeyPressMode::longPress}),
         R"({"keyboardShortcut": {"_0": {"keyCode": 15, "keyLabel": "R", "modifiers": 10, "pressMode": "longPress"}}})",
         "Alt+Shift+R (Hold)", TriggerCategory::keyboard},
        {"double tap", TriggerKind::keyboardShortcut({49, kCommand, "Space", KeyPressMode::doubleTap}),
         R"({"keyboardShortcut": {"_0": {"keyCode": 49, "keyLabel": "Space", "modifiers": 1, "pressMode": "doubleTap"}}})",
         "Ctrl+Space ×2", TriggerCategory::keyboard},
        {"sequence", TriggerKind::keySequence(";sig"), R"({"keySequence": {"sequence": ";sig"}})", "Sequence: ;sig",
         TriggerCategory::keySequence},
        {"empty sequence", TriggerKind::keySequence(""), R"({"keySequence": {"sequence": ""}})",
         "Sequence: ", TriggerCategory::keySequence},
        {"drawing", TriggerKind::drawingGesture("Circle"), R"({"drawingGesture": {"templateName": "Circle"}})",
         "Draw: Circle", TriggerCategory::drawing},
        {"timer", TriggerKind::automationEvent(AutomationEventType::periodicTimer, 300),
         R"({"automationEvent": {"_0": "periodicTimer", "intervalSeconds": 300}})", "Periodic Timer",
         TriggerCategory::automation},
        {"wake", TriggerKind::automationEvent(AutomationEventType::systemWake),
         R"({"automationEvent": {"_0": "systemWake"}})", "System Woke Up", TriggerCategory::automation},
        {"wake with an unused interval", TriggerKind::automationEvent(AutomationEventType::systemWake, 10),
         R"({"automationEvent": {"_0": "systemWake", "intervalSeconds": 10}})", "System Woke Up",
         TriggerCategory::automation},
    };
    return rows;
}

TEST(TriggerKind, JsonSummaryAndCategoryOfEveryCase) {
    for (const auto& row : triggerRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(writeText(row.trigger), canonical(row.json));
        auto back = readText<TriggerKind>(row.json);
        ASSERT_TRUE(back.ok()) << back.error().message();
        EXPECT_EQ(*back, row.trigger);
        EXPECT_EQ(row.trigger.summaryTitle(), row.summary);
        EXPECT_EQ(row.trigger.category(), row.category);
        EXPECT_EQ(rawValue(row.trigger.category()), rawValue(allCases<TriggerCategory>()[row.trigger.caseIndex()]));
        expectRoundTrip(row.trigger);
    }
}

TEST(TriggerKind, ReadingTolerance) {
    struct Case {
        const char* name;
        const char* text;
        TriggerKind expected;
        const char* writtenBack;
    };
    const std::vector<Case> cases = {
        {"null interval", R"({"automationEvent":{"_0":"appLaunched","intervalSeconds":null}})",
         TriggerKind::automationEvent(AutomationEventType::appLaunched), R"({"automationEvent":{"_0":"appLaunched"}})"},
        {"extra key beside the case", R"({"keySequence":{"sequence":"ab"},"comment":"mine"})",
         TriggerKind::keySequence("ab"), R"({"keySequence":{"sequence":"ab"}})"},
        {"extra key in the payload", R"({"drawingGesture":{"templateName":"Z","speed":3}})",
         TriggerKind::drawingGesture("Z"), R"({"drawingGesture":{"templateName":"Z"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto trigger = readText<TriggerKind>(c.text);
        ASSERT_TRUE(trigger.ok()) << trigger.error().message();
        EXPECT_EQ(*trigger, c.expected);
        EXPECT_EQ(writeText(*trigger), c.writtenBack);
    }
}

TEST(TriggerKind, ReadFailures) {
    struct Failure {
        const char* name;
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {"two case keys",
         R"({"trackpadGesture":{"_0":"threeFingerSwipeUp"},"magicMouseGesture":{"_0":"twoFingerTap"}})",
         DecodingErrorKind::typeMismatch, "(root)"},
        {"no keys", "{}", DecodingErrorKind::typeMismatch, "(root)"},
        {"no case key", R"({"keyboard":{"_0":{}}})", DecodingErrorKind::typeMismatch, "(root)"},
        {"case names are case-sensitive", R"({"KeySequence":{"sequence":"x"}})", DecodingErrorKind::typeMismatch,
         "(root)"},
        {"not an object", R"("trackpadGesture")", DecodingErrorKind::wrongKind, "(root)"},
        {"payload not an object", R"({"trackpadGesture":"threeFingerSwipeUp"})", DecodingErrorKind::wrongKind,
         "trackpadGesture"},
        {"missing unlabelled value", R"({"trackpadGesture":{}})", DecodingErrorKind::missingKey, "trackpadGesture._0"},
        {"unknown gesture", R"({"trackpadGesture":{"_0":"sixFingerTap"}})", DecodingErrorKind::unknownRawValue,
         "trackpadGesture._0"},
        {"mouse button 7", R"({"mouseButton":{"button":7,"modifiers":0}})", DecodingErrorKind::unknownRawValue,
         "mouseButton.button"},
        {"missing modifiers", R"({"mouseButton":{"button":3}})", DecodingErrorKind::missingKey,
         "mouseButton.modifiers"},
        {"chord without label", R"({"keyboardShortcut":{"_0":{"keyCode":1,"modifiers":0,"pressMode":"singlePress"}}})",
         DecodingErrorKind::missingKey, "keyboardShortcut._0.keyLabel"},
        {"key code 70000",
         R"({"keyboardShortcut":{"_0":{"keyCode":70000,"keyLabel":"?","modifiers":0,"pressMode":"singlePress"}}})",
         DecodingErrorKind::invalidNumber, "keyboardShortcut._0.keyCode"},
        {"null sequence", R"({"keySequence":{"sequence":null}})", DecodingErrorKind::valueMissing,
         "keySequence.sequence"},
        {"fractional interval", R"({"automationEvent":{"_0":"periodicTimer","intervalSeconds":2.5}})",
         DecodingErrorKind::invalidNumber, "automationEvent.intervalSeconds"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        expectReadFailure<TriggerKind>(f.text, f.kind, f.path);
        if (f.kind == DecodingErrorKind::typeMismatch) {
            EXPECT_EQ(readText<TriggerKind>(f.text).error().description, "Invalid number of keys found, expected one.");
        }
    }
}

TEST(TriggerKind, EqualityAndHash) {
    const auto& rows = triggerRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TriggerKind copy = rows[i].trigger;
        EXPECT_EQ(copy, rows[i].trigger) << rows[i].name;
        EXPECT_EQ(std::hash<TriggerKind>{}(copy), std::hash<TriggerKind>{}(rows[i].trigger)) << rows[i].name;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (i != j) {
                EXPECT_NE(rows[i].trigger, rows[j].trigger) << rows[i].name << " vs " << rows[j].name;
            }
        }
    }
    // Same payload shape, different case.
    EXPECT_NE(TriggerKind::keySequence("Circle"), TriggerKind::drawingGesture("Circle"));
    EXPECT_NE(TriggerKind::automationEvent(AutomationEventType::periodicTimer, 300),
              TriggerKind::automationEvent(AutomationEventType::periodicTimer, std::nullopt));
}

TEST(TriggerKind, CaseAccess) {
    TriggerKind trigger = TriggerKind::mouseButton(MouseButtonType::button5, kShift);
    EXPECT_TRUE(trigger.is<TriggerKind::MouseButton>());
    EXPECT_EQ(trigger.caseName(), "mouseButton");
    ASSERT_NE(trigger.as<TriggerKind::MouseButton>(), nullptr);
    EXPECT_EQ(trigger.as<TriggerKind::KeySequence>(), nullptr);
    trigger.as<TriggerKind::MouseButton>()->modifiers.insert(kCommand);
    EXPECT_EQ(trigger.summaryTitle(), "Ctrl+Shift+Mouse Button 5 (Forward)");
}

TEST(TriggerCategory, CasesInOrder) {
    const std::vector<std::string_view> expected = {"trackpad",    "magicMouse", "mouse",     "keyboard",
                                                    "keySequence", "drawing",    "automation"};
    const auto cases = allCases<TriggerCategory>();
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rawValue(cases[i]), expected[i]);
    EXPECT_EQ(writeText(TriggerCategory::keySequence), "\"keySequence\"");
}

}  // namespace
}  // namespace cvn
