#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Input/ConflictDetector.hpp"

namespace cvn {
namespace {

constexpr std::uint16_t kTab = 48;
constexpr std::uint16_t kSpace = 49;

TriggerRule conflictRule(std::string name, TriggerKind trigger, AppContext context = AppContext::global(),
                         bool enabled = true) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.isEnabled = enabled;
    rule.trigger = std::move(trigger);
    rule.context = std::move(context);
    return rule;
}

TriggerKind chord(std::uint16_t keyCode, CVNModifierFlags modifiers, KeyPressMode mode = KeyPressMode::singlePress,
                  std::string label = "Tab") {
    return TriggerKind::keyboardShortcut({keyCode, modifiers, std::move(label), mode});
}

AppContext apps(std::vector<std::string> bundleIDs) {
    AppContext context;
    context.scope = AppContext::Scope::specificApps;
    context.bundleIdentifiers = std::move(bundleIDs);
    return context;
}

TEST(ConflictDetectorSystem, EveryRowOfTheSystemTableGivesItsExactTexts) {
    struct Row {
        std::vector<TriggerKind> triggers;
        const char* title;
        const char* explanation;
        const char* fix;
    };
    using G = TrackpadGestureType;
    const std::vector<Row> rows = {
        {{chord(kTab, CVNModifierFlags::command)},
         "⌘Tab App Switcher Conflict",
         "Overriding ⌘Tab replaces macOS native App Switcher.",
         "Use ⌥Tab or Hyper+Tab instead."},
        {{chord(kSpace, CVNModifierFlags::command, KeyPressMode::singlePress, "Space")},
         "⌘Space Spotlight Conflict",
         "⌘Space is reserved by macOS Spotlight unless remapped.",
         "Disable Spotlight shortcut in System Settings → Keyboard → Keyboard Shortcuts, or use ⌥Space."},
        {{TriggerKind::trackpadGesture(G::fourFingerSwipeLeft), TriggerKind::trackpadGesture(G::fourFingerSwipeRight),
          TriggerKind::trackpadGesture(G::fourFingerSwipeUp), TriggerKind::trackpadGesture(G::fourFingerSwipeDown)},
         "macOS 4-Finger System Gesture Overlap",
         "macOS may intercept 4-finger swipes for Spaces or Mission Control.",
         "Adjust System Settings → Trackpad → More Gestures to avoid double-triggering."},
        {{TriggerKind::trackpadGesture(G::threeFingerSwipeUp), TriggerKind::trackpadGesture(G::threeFingerSwipeDown)},
         "macOS Mission Control Gesture Overlap",
         "macOS uses 3-finger vertical swipes for Mission Control / App Exposé by default.",
         "Set System Settings → Trackpad → More Gestures → Mission Control to 4 fingers or Off."},
        {{TriggerKind::trackpadGesture(G::pinchIn), TriggerKind::trackpadGesture(G::pinchOut)},
         "Zoom / Launchpad Pinch Overlap",
         "Apps like Safari and Preview natively handle 2-finger pinch-to-zoom.",
         "Consider scoping this rule to specific apps or using a 3-finger gesture."},
        {{TriggerKind::trackpadGesture(G::threeFingerSwipeLeft),
          TriggerKind::trackpadGesture(G::threeFingerSwipeRight)},
         "macOS Swipe Between Pages / Spaces Overlap",
         "macOS binds 3-finger horizontal swipes to Spaces switching when enabled.",
         "In System Settings → Trackpad → More Gestures, switch 'Swipe between full-screen applications' to 4 "
         "fingers."},
    };
    for (const auto& row : rows) {
        for (const auto& trigger : row.triggers) {
            // The context plays no part: an app-scoped rule gets the warning too.
            auto rule = conflictRule("r", trigger, apps({"org.gnome.eog"}));
            auto warning = ConflictDetector::checkSystemConflict(rule);
            ASSERT_TRUE(warning) << trigger.summaryTitle();
            EXPECT_EQ(*warning,
                      (ConflictWarning{"sys-" + rule.id.string(), rule.id, ConflictWarning::Severity::systemOverlap,
                                       row.title, row.explanation, row.fix}));
        }
    }
}

TEST(ConflictDetectorSystem, OnlyExactlyCommandWithTabOrSpaceAndTheListedGesturesWarn) {
    struct Case {
        const char* name;
        TriggerKind trigger;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"⌘Tab double tap", chord(kTab, CVNModifierFlags::command, KeyPressMode::doubleTap), true},
        {"⌘Space long press", chord(kSpace, CVNModifierFlags::command, KeyPressMode::longPress), true},
        {"⌘⇧Tab", chord(kTab, CVNModifierFlags::command | CVNModifierFlags::shift), false},
        {"⌥⌘Space", chord(kSpace, CVNModifierFlags::command | CVNModifierFlags::option), false},
        {"⌥Tab", chord(kTab, CVNModifierFlags::option), false},
        {"Tab alone", chord(kTab, {}), false},
        {"⌘R", chord(15, CVNModifierFlags::command), false},
        {"2-finger swipe", TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerSwipeLeft), false},
        {"4-finger tap", TriggerKind::trackpadGesture(TrackpadGestureType::fourFingerTap), false},
        {"rotate", TriggerKind::trackpadGesture(TrackpadGestureType::rotateClockwise), false},
        {"magic mouse", TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeLeft), false},
        {"mouse button", TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags::command), false},
        {"sequence", TriggerKind::keySequence("\t"), false},
        {"drawing", TriggerKind::drawingGesture("Circle"), false},
        {"automation", TriggerKind::automationEvent(AutomationEventType::systemWake), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConflictDetector::checkSystemConflict(conflictRule("r", c.trigger)).has_value(), c.warns) << c.name;
}

TEST(ConflictDetectorSystem, DisabledRulesTakeNoPartButCanStillBeCheckedDirectly) {
    auto disabled = conflictRule("off", chord(kTab, CVNModifierFlags::command), AppContext::global(), false);
    EXPECT_TRUE(ConflictDetector::detectConflicts({}).empty());
    EXPECT_TRUE(ConflictDetector::detectConflicts({disabled, disabled}).empty());
    EXPECT_TRUE(ConflictDetector::checkSystemConflict(disabled).has_value());
}

TEST(ConflictDetectorDuplicates, SystemWarningsComeFirstThenOneDuplicateCarriedByTheLaterRule) {
    auto first = conflictRule("Switch A", chord(kTab, CVNModifierFlags::command));
    auto second = conflictRule("Switch B", chord(kTab, CVNModifierFlags::command));
    auto warnings = ConflictDetector::detectConflicts({first, second});
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].id, "sys-" + first.id.string());
    EXPECT_EQ(warnings[1].id, "sys-" + second.id.string());

    const ConflictWarning& duplicate = warnings[2];
    EXPECT_EQ(duplicate.id, "dup-" + first.id.string() + "-" + second.id.string());
    EXPECT_EQ(duplicate.ruleID, second.id);
    EXPECT_EQ(duplicate.severity, ConflictWarning::Severity::duplicateRule);
    EXPECT_EQ(duplicate.title, "Duplicate Trigger: ⌘Tab");
    EXPECT_EQ(duplicate.explanation, "\"Switch B\" uses the same trigger and overlapping app scope as \"Switch A\".");
    EXPECT_EQ(duplicate.suggestedFix, "Scope one rule to specific apps or disable the duplicate.");
    // The joining piece between the two names is 54 characters, both quotes included.
    std::string joint = "\" uses the same trigger and overlapping app scope as \"";
    EXPECT_EQ(joint.size(), 54u);
    EXPECT_NE(duplicate.explanation.find(joint), std::string::npos);
    // Rule ids appear in their upper-case form.
    EXPECT_EQ(duplicate.id.find_first_of("abcdef", 4), std::string::npos) << duplicate.id;
}

TEST(ConflictDetectorDuplicates, ThreeEqualRulesGiveEveryPairInOrder) {
    auto trigger = TriggerKind::keySequence(";x");
    auto a = conflictRule("a", trigger);
    auto b = conflictRule("b", trigger);
    auto off = conflictRule("off", trigger, AppContext::global(), false);
    auto c = conflictRule("c", trigger);
    auto warnings = ConflictDetector::detectConflicts({a, b, off, c});
    std::vector<std::string> ids;
    std::vector<Uuid> carriers;
    for (const auto& w : warnings) {
        ids.push_back(w.id);
        carriers.push_back(w.ruleID);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"dup-" + a.id.string() + "-" + b.id.string(),
                                             "dup-" + a.id.string() + "-" + c.id.string(),
                                             "dup-" + b.id.string() + "-" + c.id.string()}));
    EXPECT_EQ(carriers, (std::vector<Uuid>{b.id, c.id, c.id}));
    EXPECT_EQ(warnings[0].title, "Duplicate Trigger: Sequence: ;x");
}

TEST(ConflictDetectorDuplicates, TriggersMustBeEqualInEveryPart) {
    struct Case {
        const char* name;
        TriggerKind first;
        TriggerKind second;
        bool duplicate;
    };
    auto periodic = [](std::optional<std::int64_t> interval) {
        return TriggerKind::automationEvent(AutomationEventType::periodicTimer, interval);
    };
    const std::vector<Case> cases = {
        {"press modes", chord(15, CVNModifierFlags::command),
         chord(15, CVNModifierFlags::command, KeyPressMode::doubleTap), false},
        {"key labels", chord(15, CVNModifierFlags::command, KeyPressMode::singlePress, "R"),
         chord(15, CVNModifierFlags::command, KeyPressMode::singlePress, "r"), false},
        {"same chord", chord(15, CVNModifierFlags::option), chord(15, CVNModifierFlags::option), true},
        {"buttons with other modifiers", TriggerKind::mouseButton(MouseButtonType::middle, {}),
         TriggerKind::mouseButton(MouseButtonType::middle, CVNModifierFlags::shift), false},
        {"60 and absent", periodic(60), periodic(std::nullopt), false},
        {"same interval", periodic(300), periodic(300), true},
        {"both absent", periodic(std::nullopt), periodic(std::nullopt), true},
        {"drawings", TriggerKind::drawingGesture("Circle"), TriggerKind::drawingGesture("circle"), false},
        {"same drawing", TriggerKind::drawingGesture("Circle"), TriggerKind::drawingGesture("Circle"), true},
    };
    for (const auto& c : cases) {
        auto warnings = ConflictDetector::detectConflicts({conflictRule("a", c.first), conflictRule("b", c.second)});
        EXPECT_EQ(warnings.size(), c.duplicate ? 1u : 0u) << c.name;
    }
}

TEST(ConflictDetectorDuplicates, ScopesOverlapOnlyBetweenGlobalsOrSharedApplications) {
    struct Case {
        const char* name;
        AppContext a;
        AppContext b;
        bool overlap;
    };
    AppContext excluding = AppContext::global();
    excluding.excludedBundleIdentifiers = {"firefox"};
    AppContext titled = apps({"firefox"});
    titled.windowTitleRegex = "Inbox";
    const std::vector<Case> cases = {
        {"two globals", AppContext::global(), AppContext::global(), true},
        {"global and specific", AppContext::global(), apps({"firefox"}), false},
        {"specific and global", apps({"firefox"}), AppContext::global(), false},
        {"shared in other case", apps({"org.Mozilla.Firefox", "a"}), apps({"b", "org.mozilla.firefox"}), true},
        {"disjoint", apps({"firefox"}), apps({"chromium"}), false},
        {"empty lists", apps({}), apps({}), false},
        {"exclusions not compared", excluding, AppContext::global(), true},
        {"titles not compared", titled, apps({"firefox"}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConflictDetector::contextsOverlap(c.a, c.b), c.overlap) << c.name;
        auto trigger = TriggerKind::keySequence(";x");
        auto warnings =
            ConflictDetector::detectConflicts({conflictRule("a", trigger, c.a), conflictRule("b", trigger, c.b)});
        EXPECT_EQ(warnings.size(), c.overlap ? 1u : 0u) << c.name;
    }
}

TEST(ConflictDetectorSeverity, RawValuesAreTheCaseNames) {
    EXPECT_EQ(rawValue(ConflictWarning::Severity::systemOverlap), "systemOverlap");
    EXPECT_EQ(rawValue(ConflictWarning::Severity::duplicateRule), "duplicateRule");
    EXPECT_EQ(fromRawValue<ConflictWarning::Severity>(std::string_view("duplicateRule")),
              ConflictWarning::Severity::duplicateRule);
    EXPECT_FALSE(fromRawValue<ConflictWarning::Severity>(std::string_view("duplicate")));
}

}  // namespace
}  // namespace cvn
