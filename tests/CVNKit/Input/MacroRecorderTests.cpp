#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Input/MacroRecorder.hpp"

namespace cvn {
namespace {

using Phase = MacroRecorder::Phase;

TriggerKind middleClick() { return TriggerKind::mouseButton(MouseButtonType::middle, CVNModifierFlags{}); }
TriggerKind swipe() { return TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerSwipeLeft); }

// A recorder that has captured the middle click and typing "hi".
MacroRecorder& makeReady(MacroRecorder& recorder) {
    recorder.startRecording();
    recorder.captureTrigger(middleClick());
    recorder.captureAction(ActionKind::typeText("hi"));
    return recorder;
}

TEST(MacroRecorderTest, WalksThroughItsFourPhases) {
    MacroRecorder recorder;
    EXPECT_EQ(recorder.phase(), Phase::idle());
    EXPECT_FALSE(recorder.isListeningForTrigger());
    EXPECT_FALSE(recorder.isListeningForActionShortcut());

    recorder.startRecording();
    EXPECT_EQ(recorder.phase(), Phase::recordingTrigger());
    EXPECT_TRUE(recorder.isListeningForTrigger());
    EXPECT_FALSE(recorder.isListeningForActionShortcut());

    recorder.captureAction(ActionKind::typeText("too early"));  // ignored: no trigger yet
    EXPECT_EQ(recorder.phase(), Phase::recordingTrigger());

    recorder.captureTrigger(middleClick());
    EXPECT_EQ(recorder.phase(), Phase::recordingAction(middleClick()));
    EXPECT_FALSE(recorder.isListeningForTrigger());
    EXPECT_TRUE(recorder.isListeningForActionShortcut());

    recorder.captureTrigger(swipe());  // the first trigger stands
    EXPECT_EQ(recorder.phase(), Phase::recordingAction(middleClick()));

    recorder.captureAction(ActionKind::typeText("hi"));
    EXPECT_EQ(recorder.phase(), Phase::ready(middleClick(), ActionKind::typeText("hi")));
    EXPECT_FALSE(recorder.isListeningForTrigger());
    EXPECT_FALSE(recorder.isListeningForActionShortcut());

    recorder.captureAction(ActionKind::typeText("second"));  // the first action stands
    recorder.captureTrigger(swipe());
    EXPECT_EQ(recorder.phase(), Phase::ready(middleClick(), ActionKind::typeText("hi")));

    ASSERT_TRUE(recorder.buildRule().has_value());  // building leaves the phase alone
    EXPECT_EQ(recorder.phase(), Phase::ready(middleClick(), ActionKind::typeText("hi")));

    recorder.startRecording();  // start over
    EXPECT_EQ(recorder.phase(), Phase::recordingTrigger());
    recorder.captureTrigger(swipe());
    recorder.cancel();
    EXPECT_EQ(recorder.phase(), Phase::idle());
    recorder.captureTrigger(middleClick());  // ignored while idle
    EXPECT_EQ(recorder.phase(), Phase::idle());
}

TEST(MacroRecorderTest, PhaseEqualityComparesPayloads) {
    EXPECT_NE(Phase::recordingAction(middleClick()), Phase::recordingAction(swipe()));
    EXPECT_NE(Phase::ready(middleClick(), ActionKind::typeText("a")), Phase::ready(middleClick(), ActionKind::typeText("b")));
    EXPECT_NE(Phase::idle(), Phase::recordingTrigger());
}

TEST(MacroRecorderTest, BuildsNothingUnlessReady) {
    MacroRecorder recorder;
    EXPECT_FALSE(recorder.buildRule("Name", "org.example.app").has_value());
    recorder.startRecording();
    EXPECT_FALSE(recorder.buildRule().has_value());
    recorder.captureTrigger(middleClick());
    EXPECT_FALSE(recorder.buildRule("Name").has_value());
}

TEST(MacroRecorderTest, BuildsAnEnabledOneStepRule) {
    MacroRecorder recorder;
    makeReady(recorder);
    auto rule = recorder.buildRule();
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->name, "Middle Click (Button 3) \u2192 Type \"hi\"");
    EXPECT_TRUE(rule->isEnabled);
    EXPECT_EQ(rule->trigger, middleClick());
    EXPECT_EQ(rule->context, AppContext::global());
    ASSERT_EQ(rule->steps.size(), 1u);
    EXPECT_TRUE(rule->steps[0].isEnabled);
    EXPECT_EQ(rule->steps[0].action, ActionKind::typeText("hi"));
    EXPECT_NE(rule->steps[0].id, rule->id);
    EXPECT_TRUE(rule->showHUDFeedback);
    EXPECT_FALSE(rule->presetTag.has_value());
    EXPECT_FALSE(rule->notes.has_value());
}

TEST(MacroRecorderTest, ProposedNameJoinsBothSummaries) {
    MacroRecorder recorder;
    recorder.startRecording();
    KeyboardShortcutSpec chord;
    chord.keyCode = 15;
    chord.keyLabel = "R";
    recorder.captureTrigger(swipe());
    recorder.captureAction(ActionKind::sendShortcut(chord));
    auto rule = recorder.buildRule();
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->name, swipe().summaryTitle() + " → " + ActionKind::sendShortcut(chord).summaryTitle());
    EXPECT_NE(rule->name.find(" \xE2\x86\x92 Shortcut: "), std::string::npos);
}

TEST(MacroRecorderTest, CustomNameIsTrimmedOrReplaced) {
    const std::string proposed = "Middle Click (Button 3) → Type \"hi\"";
    struct Case {
        std::optional<std::string> custom;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, proposed},
        {"", proposed},
        {"    ", proposed},
        {" \t\n\r\n ", proposed},
        {"\u00A0\u2003\u3000", proposed},  // no-break, em and ideographic spaces
        {"  My rule \n", "My rule"},
        {"Open  the   door", "Open  the   door"},  // inner space kept
        {"\u2003Résumé\u00A0", "Résumé"},
    };
    for (const auto& c : cases) {
        MacroRecorder recorder;
        makeReady(recorder);
        auto rule = recorder.buildRule(c.custom);
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->name, c.expected) << (c.custom ? *c.custom : "(absent)");
    }
}

TEST(MacroRecorderTest, BundleIdentifierLimitsTheRuleToOneApplication) {
    MacroRecorder recorder;
    makeReady(recorder);
    for (const auto& none : std::vector<std::optional<std::string>>{std::nullopt, std::string()}) {
        auto rule = recorder.buildRule(std::nullopt, none);
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->context, AppContext::global());
    }

    AppContext expected;
    expected.scope = AppContext::Scope::specificApps;
    expected.bundleIdentifiers = {"org.example.editor"};
    auto rule = recorder.buildRule("Edit", "org.example.editor");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->context, expected);

    // Taken as given, not trimmed.
    rule = recorder.buildRule("Edit", " org.example.editor ");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->context.bundleIdentifiers, std::vector<std::string>{" org.example.editor "});
}

TEST(MacroRecorderTest, EachBuildMakesFreshIdentifiers) {
    MacroRecorder recorder;
    makeReady(recorder);
    auto first = recorder.buildRule("Same", "org.example.app");
    auto second = recorder.buildRule("Same", "org.example.app");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_NE(first->steps[0].id, second->steps[0].id);

    second->id = first->id;
    second->steps[0].id = first->steps[0].id;
    EXPECT_EQ(*first, *second);
}

TEST(MacroRecorderTest, ObserversHearOnlyRealChanges) {
    MacroRecorder recorder;
    int calls = 0;
    auto token = recorder.addObserver([&] { ++calls; });

    recorder.setPhase(Phase::idle());  // unchanged
    recorder.cancel();
    EXPECT_EQ(calls, 0);

    recorder.startRecording();
    EXPECT_EQ(calls, 1);
    recorder.setPhase(Phase::recordingTrigger());  // unchanged
    recorder.captureAction(ActionKind::typeText("ignored"));
    EXPECT_EQ(calls, 1);

    recorder.captureTrigger(middleClick());
    recorder.captureTrigger(swipe());  // ignored
    EXPECT_EQ(calls, 2);

    recorder.captureAction(ActionKind::typeText("hi"));
    recorder.setPhase(Phase::ready(middleClick(), ActionKind::typeText("hi")));  // equal payloads
    (void)recorder.buildRule();
    EXPECT_EQ(calls, 3);

    recorder.setPhase(Phase::ready(middleClick(), ActionKind::typeText("other")));
    EXPECT_EQ(calls, 4);

    EXPECT_TRUE(recorder.removeObserver(token));
    recorder.cancel();
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace cvn
