#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Input/ConflictDetector.hpp"
#include "support/TestSupport.hpp"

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

// Stored chords under the Linux modifier map: command is Control, option is Alt, control is Super.
constexpr auto kCtrl = CVNModifierFlags::command;
constexpr auto kAlt = CVNModifierFlags::option;
constexpr auto kSuper = CVNModifierFlags::control;
constexpr std::uint16_t kF4 = 118, kL = 37, kT = 17, kLeftSuper = 59, kRightSuper = 62, kPrint = 105;
constexpr std::uint16_t kLeft = 123, kRight = 124, kDown = 125, kUp = 126;

TEST(ConflictDetectorSystem, EveryRowOfTheSystemTableGivesItsExactTexts) {
    struct Row {
        std::vector<TriggerKind> triggers;
        const char* title;
        const char* explanation;
        const char* fix;
    };
    using G = TrackpadGestureType;
    const std::vector<Row> rows = {
        {{chord(kTab, kAlt)},
         "Alt+Tab Window Switcher Conflict",
         "Alt+Tab is the window switcher of Linux desktops.",
         "Use Hyper+Tab or a chord your desktop leaves free."},
        {{chord(kF4, kAlt, KeyPressMode::singlePress, "F4")},
         "Alt+F4 Close Window Conflict",
         "Alt+F4 closes the focused window on Linux desktops.",
         "Use Hyper+F4 or another chord."},
        {{chord(kLeftSuper, {}), chord(kRightSuper, {}), chord(kLeftSuper, kSuper)},
         "Super Key Conflict",
         "The Super key alone opens the desktop's overview or application menu (GNOME Activities, the KDE launcher).",
         "Bind the rule to the Super key with another key, or use the Hyper key."},
        {{chord(kL, kSuper, KeyPressMode::singlePress, "L")},
         "Super+L Lock Screen Conflict",
         "Super+L locks the screen on GNOME, KDE and most Linux desktops.",
         "Use Hyper+L or another letter."},
        {{chord(kT, kCtrl | kAlt, KeyPressMode::singlePress, "T")},
         "Ctrl+Alt+T Terminal Shortcut Conflict",
         "Ctrl+Alt+T opens a terminal on GNOME, Ubuntu and many other Linux desktops.",
         "Use Hyper+T, or change the terminal shortcut in your desktop's keyboard settings."},
        {{chord(kLeft, kCtrl | kAlt), chord(kRight, kCtrl | kAlt), chord(kDown, kCtrl | kAlt),
          chord(kUp, kCtrl | kAlt)},
         "Ctrl+Alt+Arrow Workspace Switching Conflict",
         "Ctrl+Alt with an arrow switches workspaces on many Linux desktops.",
         "Use Hyper with an arrow instead."},
        {{chord(kPrint, {}), chord(kPrint, CVNModifierFlags::shift), chord(kPrint, kAlt)},
         "Print Screenshot Conflict",
         "The Print key takes screenshots on Linux desktops, alone or with modifiers.",
         "Use another key for this rule."},
        {{TriggerKind::trackpadGesture(G::fourFingerSwipeLeft), TriggerKind::trackpadGesture(G::fourFingerSwipeRight),
          TriggerKind::trackpadGesture(G::fourFingerSwipeUp), TriggerKind::trackpadGesture(G::fourFingerSwipeDown)},
         "4-Finger Desktop Gesture Overlap",
         "KDE Plasma and other Linux desktops may use 4-finger swipes for the overview and for switching workspaces.",
         "Turn those touchpad gestures off in your desktop's settings, or use a 3-finger gesture."},
        {{TriggerKind::trackpadGesture(G::threeFingerSwipeUp), TriggerKind::trackpadGesture(G::threeFingerSwipeDown)},
         "Activities Overview Gesture Overlap",
         "GNOME opens the Activities overview and the app grid with 3-finger vertical swipes.",
         "Use a 4-finger gesture, or scope this rule to specific apps."},
        {{TriggerKind::trackpadGesture(G::pinchIn), TriggerKind::trackpadGesture(G::pinchOut)},
         "Pinch-to-Zoom Overlap",
         "Apps such as Firefox, image viewers and document viewers zoom with a 2-finger pinch.",
         "Consider scoping this rule to specific apps or using a 3-finger gesture."},
        {{TriggerKind::trackpadGesture(G::threeFingerSwipeLeft),
          TriggerKind::trackpadGesture(G::threeFingerSwipeRight)},
         "Workspace Swipe Overlap",
         "GNOME switches workspaces with 3-finger horizontal swipes.",
         "Use a 4-finger swipe, or scope this rule to specific apps."},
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
            // Turkish texts for every row, none of them left in English.
            auto turkish = ConflictDetector::checkSystemConflict(rule, AppLanguage::tr);
            ASSERT_TRUE(turkish);
            EXPECT_EQ(turkish->id, warning->id);
            EXPECT_NE(turkish->title, warning->title);
            EXPECT_NE(turkish->explanation, warning->explanation);
            EXPECT_NE(turkish->suggestedFix, warning->suggestedFix);
        }
    }
    auto lock = conflictRule("lock", chord(kL, kSuper, KeyPressMode::singlePress, "L"));
    EXPECT_EQ(ConflictDetector::checkSystemConflict(lock, AppLanguage::tr)->explanation,
              "Super+L, GNOME, KDE ve çoğu Linux masaüstünde ekranı kilitler.");
}

TEST(ConflictDetectorSystem, OnlyTheDesktopsOwnChordsAndTheListedGesturesWarn) {
    struct Case {
        const char* name;
        TriggerKind trigger;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"⌥Tab double tap", chord(kTab, kAlt, KeyPressMode::doubleTap), true},
        {"⌥F4 long press", chord(kF4, kAlt, KeyPressMode::longPress), true},
        // ⌘Tab is Ctrl+Tab here (tabs in an application), and ⌘Space Ctrl+Space: the user's to take.
        {"⌘Tab", chord(kTab, kCtrl), false},
        {"⌘Space", chord(kSpace, kCtrl), false},
        {"⌥⇧Tab", chord(kTab, kAlt | CVNModifierFlags::shift), false},
        {"Tab alone", chord(kTab, {}), false},
        {"⌘L (Ctrl+L)", chord(kL, kCtrl), false},
        {"⌃⌥L (Super+Alt+L)", chord(kL, kSuper | kAlt), false},
        {"⌥T (Alt+T)", chord(kT, kAlt), false},
        {"⌃⌥← (Super+Alt+Left)", chord(kLeft, kSuper | kAlt), false},
        {"⌘← (Ctrl+Left)", chord(kLeft, kCtrl), false},
        {"Super with Shift", chord(kLeftSuper, kSuper | CVNModifierFlags::shift), false},
        {"⌘R", chord(15, kCtrl), false},
        {"2-finger swipe", TriggerKind::trackpadGesture(TrackpadGestureType::twoFingerSwipeLeft), false},
        {"4-finger tap", TriggerKind::trackpadGesture(TrackpadGestureType::fourFingerTap), false},
        {"rotate", TriggerKind::trackpadGesture(TrackpadGestureType::rotateClockwise), false},
        {"magic mouse", TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeLeft), false},
        {"mouse button", TriggerKind::mouseButton(MouseButtonType::button4, kAlt), false},
        {"sequence", TriggerKind::keySequence("\t"), false},
        {"drawing", TriggerKind::drawingGesture("Circle"), false},
        {"automation", TriggerKind::automationEvent(AutomationEventType::systemWake), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConflictDetector::checkSystemConflict(conflictRule("r", c.trigger)).has_value(), c.warns) << c.name;
}

TEST(ConflictDetectorSystem, DisabledRulesTakeNoPartButCanStillBeCheckedDirectly) {
    auto disabled = conflictRule("off", chord(kTab, kAlt), AppContext::global(), false);
    EXPECT_TRUE(ConflictDetector::detectConflicts({}).empty());
    EXPECT_TRUE(ConflictDetector::detectConflicts({disabled, disabled}).empty());
    EXPECT_TRUE(ConflictDetector::checkSystemConflict(disabled).has_value());
}

TEST(ConflictDetectorDuplicates, SystemWarningsComeFirstThenOneDuplicateCarriedByTheLaterRule) {
    auto first = conflictRule("Switch A", chord(kTab, kAlt));
    auto second = conflictRule("Switch B", chord(kTab, kAlt));
    auto warnings = ConflictDetector::detectConflicts({first, second});
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].id, "sys-" + first.id.string());
    EXPECT_EQ(warnings[1].id, "sys-" + second.id.string());

    const ConflictWarning& duplicate = warnings[2];
    EXPECT_EQ(duplicate.id, "dup-" + first.id.string() + "-" + second.id.string());
    EXPECT_EQ(duplicate.ruleID, second.id);
    EXPECT_EQ(duplicate.severity, ConflictWarning::Severity::duplicateRule);
    EXPECT_EQ(duplicate.title, "Duplicate Trigger: Alt+Tab");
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
    auto turkish = ConflictDetector::detectConflicts({a, b}, AppLanguage::tr);
    ASSERT_EQ(turkish.size(), 1u);
    EXPECT_EQ(turkish[0].title, "Yinelenen Tetikleyici: Sequence: ;x");
    EXPECT_EQ(turkish[0].explanation, "\"b\", \"a\" ile aynı tetikleyiciyi ve çakışan uygulama kapsamını kullanıyor.");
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

// Every text the interface and the conflict warnings can show names chords the way the Linux desktop does.
TEST(ChordDisplay, NoTextSpellsAChordWithTheOtherSystemsModifiers) {
    std::vector<std::pair<std::string, std::string>> texts;  // where, text
    for (const auto& [table, entries] : {std::pair{"en", L10n::englishTable()}, std::pair{"tr", L10n::turkishTable()}})
        for (const StringEntry& entry : entries) texts.emplace_back(std::string(table) + " " + std::string(entry.key), entry.value);
    const std::vector<std::string_view> system = ConflictDetector::systemConflictTexts();
    EXPECT_EQ(system.size(), 11u * 2 * 3);  // rows, languages, texts of a row
    for (std::string_view text : system) texts.emplace_back("system conflict", text);
    auto one = conflictRule("One", chord(15, kCtrl | kAlt, KeyPressMode::singlePress, "R"));
    auto two = conflictRule("Two", chord(15, kCtrl | kAlt, KeyPressMode::singlePress, "R"));
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr})
        for (const ConflictWarning& w : ConflictDetector::detectConflicts({one, two}, language))
            for (const std::string& text : {w.title, w.explanation, w.suggestedFix}) texts.emplace_back(w.id, text);
    ASSERT_GT(texts.size(), 2 * L10n::entryCount + system.size());

    for (const auto& [where, text] : texts) EXPECT_EQ(test::otherSystemChordWord(text), std::nullopt) << where << ": " << text;

    // The texts that spell chords spell them as the chords are shown.
    EXPECT_NE(std::find(system.begin(), system.end(), "Alt+Tab Window Switcher Conflict"), system.end());
    EXPECT_EQ(ConflictDetector::detectConflicts({one, two})[0].title, "Duplicate Trigger: Ctrl+Alt+R");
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
