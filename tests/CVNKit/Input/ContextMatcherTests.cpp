#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Input/ContextMatcher.hpp"
#include "CVNKit/Input/RuleSet.hpp"
#include "InputTestSupport.hpp"

namespace cvn {
namespace {

using test::inApp;
using test::keyRule;
using test::onlyIn;

AppContext withTitle(std::string pattern) {
    AppContext context = AppContext::global();
    context.windowTitleRegex = std::move(pattern);
    return context;
}

AppContext onDisplay(std::string uuid) {
    AppContext context = AppContext::global();
    context.displayUUID = std::move(uuid);
    return context;
}

ContextSnapshot snapshot(std::optional<std::string> bundle, std::optional<std::string> title = std::nullopt,
                         std::optional<std::string> display = std::nullopt) {
    ContextSnapshot s;
    s.activeBundleID = std::move(bundle);
    s.activeAppName = "Anything";
    s.windowTitle = std::move(title);
    s.displayUUID = std::move(display);
    return s;
}

struct MatchCase {
    const char* name;
    AppContext context;
    ContextSnapshot now;
    bool expected;
};

class ContextMatcherCases : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ContextMatcherCases, DecidesAsTheContextSays) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(ContextMatcher::matches(c.context, c.now), c.expected);
    // A rule list answers the same with its patterns compiled once.
    RuleSet rules({test::rule("r", TriggerKind::keySequence("x"), c.context)});
    EXPECT_EQ(rules.contextMatches(0, c.now), c.expected);
}

AppContext excluding(std::vector<std::string> ids, AppContext::Scope scope = AppContext::Scope::global,
                     std::vector<std::string> included = {}) {
    AppContext context;
    context.scope = scope;
    context.bundleIdentifiers = std::move(included);
    context.excludedBundleIdentifiers = std::move(ids);
    return context;
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, ContextMatcherCases,
    ::testing::Values(
        MatchCase{"GlobalMatchesAnyApp", AppContext::global(), snapshot("com.apple.mail"), true},
        MatchCase{"ExclusionIgnoresCase", excluding({"com.apple.mail"}), snapshot("COM.APPLE.MAIL"), false},
        MatchCase{"ExclusionOfAnotherApp", excluding({"com.apple.mail"}), snapshot("org.gnome.Nautilus"), true},
        MatchCase{"ExclusionBeatsInclusion", excluding({"firefox"}, AppContext::Scope::specificApps, {"firefox"}),
                  snapshot("firefox"), false},
        MatchCase{"SpecificAppInList", onlyIn({"org.gnome.Nautilus"}), snapshot("org.GNOME.nautilus"), true},
        MatchCase{"SpecificAppNotInList", onlyIn({"org.gnome.Nautilus"}), snapshot("firefox"), false},
        MatchCase{"SpecificAppsWithEmptyListNeverMatch", onlyIn({}), snapshot("firefox"), false},
        MatchCase{"NoBundleIDMatchesGlobal", AppContext::global(), snapshot(std::nullopt), true},
        MatchCase{"NoBundleIDFailsSpecificApps", onlyIn({"firefox"}), snapshot(std::nullopt), false},
        MatchCase{"NonAsciiIdentifiersCompareByCaseFolding", onlyIn({"com.örnek.App"}), snapshot("COM.ÖRNEK.app"),
                  true},
        MatchCase{"DisplayMustBeKnown", onDisplay("D-1"), snapshot("firefox"), false},
        MatchCase{"DisplayComparedWithCase", onDisplay("abc-1"), snapshot("firefox", std::nullopt, "ABC-1"), false},
        MatchCase{"DisplayEqual", onDisplay("abc-1"), snapshot("firefox", std::nullopt, "abc-1"), true},
        MatchCase{"EmptyDisplayCountsAsAbsent", onDisplay(""), snapshot("firefox"), true},
        MatchCase{"TitlePatternIgnoresCase", withTitle("mail"), snapshot("x", "Inbox - Mail"), true},
        MatchCase{"TitlePatternIsASearchNotAWholeMatch", withTitle("b.x"), snapshot("x", "Inbox - Mail"), true},
        MatchCase{"TitlePatternMissing", withTitle("mail"), snapshot("x", "Calendar"), false},
        MatchCase{"TitlePatternNeedsATitle", withTitle("mail"), snapshot("x"), false},
        MatchCase{"EmptyTitlePatternMatchesWithoutTitle", withTitle(""), snapshot("x"), true},
        MatchCase{"InvalidPatternNeverMatches", withTitle("("), snapshot("x", "("), false},
        MatchCase{"IcuSyntax", withTitle("\\p{Lu}{3}\\b"), snapshot("x", "ABC report"), true},
        MatchCase{"CheapTestsComeFirst", excluding({"x"}), snapshot("x", "("), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitlePattern, ASearchThatRunsPastItsTimeLimitCountsAsNoMatch) {
    // Nested quantifiers over a long run of letters that cannot match at the end backtrack without end.
    auto pattern = TitlePattern::compile("(a+)+$");
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->search(std::string(64, 'a') + "!"));
    EXPECT_TRUE(pattern->search("aaaa"));

    RuleSet rules({test::rule("slow", TriggerKind::keySequence("x"), withTitle("(a+)+$"))});
    EXPECT_FALSE(rules.contextMatches(0, snapshot("x", std::string(64, 'a') + "!")));
}

TEST(TitlePattern, OneCompiledPatternServesSeveralThreads) {
    auto pattern = TitlePattern::compile("report \\d+");
    ASSERT_TRUE(pattern);
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (pattern->search("Report " + std::to_string(t * 1000 + i))) ++found;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 800);
}

TEST(RuleSet, KeepsTheRulesInOrderAndCopiesShareThem) {
    RuleSet rules({keyRule("first", KeyPressMode::singlePress), keyRule("second", KeyPressMode::doubleTap)});
    RuleSet copy = rules;
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].name, "first");
    EXPECT_EQ(&copy.rules(), &rules.rules());
    EXPECT_TRUE(RuleSet().empty());
}

TEST(RuleSet, RulesSharingAPatternEachAnswerForTheirOwnContext) {
    AppContext mailInFirefox = withTitle("mail");
    mailInFirefox.scope = AppContext::Scope::specificApps;
    mailInFirefox.bundleIdentifiers = {"firefox"};
    RuleSet rules({test::rule("a", TriggerKind::keySequence("x"), withTitle("mail")),
                   test::rule("b", TriggerKind::keySequence("x"), mailInFirefox),
                   test::rule("c", TriggerKind::keySequence("x"), withTitle("("))});
    ContextSnapshot now = snapshot("org.gnome.Evolution", "Mail");
    EXPECT_TRUE(rules.contextMatches(0, now));
    EXPECT_FALSE(rules.contextMatches(1, now));
    EXPECT_FALSE(rules.contextMatches(2, now));
    EXPECT_TRUE(rules.contextMatches(1, snapshot("firefox", "Gmail")));
}

// The names of the rules at `positions`, in the order given.
std::vector<std::string> namesAt(const RuleSet& rules, std::span<const std::uint32_t> positions) {
    std::vector<std::string> out;
    for (std::uint32_t position : positions) out.push_back(rules[position].name);
    return out;
}

TEST(RuleSet, FilesEnabledRulesByWhatAnEventCanMatchInListOrder) {
    TriggerRule disabled = keyRule("disabled", KeyPressMode::singlePress);
    disabled.isEnabled = false;
    const RuleSet rules({
        keyRule("cmd r", KeyPressMode::singlePress),
        keyRule("cmd r in mail", KeyPressMode::singlePress, test::kKeyR, CVNModifierFlags::command, onlyIn({"mail"})),
        disabled,
        keyRule("cmd r twice", KeyPressMode::doubleTap),
        keyRule("cmd shift r", KeyPressMode::singlePress, test::kKeyR,
                CVNModifierFlags::command | CVNModifierFlags::shift),
        keyRule("cmd a", KeyPressMode::singlePress, test::kKeyA),
        keyRule("cmd r again", KeyPressMode::singlePress),
        test::buttonRule("middle", MouseButtonType::middle),
        test::buttonRule("opt middle", MouseButtonType::middle, CVNModifierFlags::option),
        test::buttonRule("middle in mail", MouseButtonType::middle, {}, onlyIn({"mail"})),
        test::rule("swipe", TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeLeft)),
        test::rule("circle", TriggerKind::drawingGesture("circle")),
        test::rule("square", TriggerKind::drawingGesture("square")),
    });
    const auto& single = rules.chordRules(test::kKeyR, CVNModifierFlags::command, KeyPressMode::singlePress);
    EXPECT_EQ(namesAt(rules, single.global), (std::vector<std::string>{"cmd r", "cmd r again"}));
    EXPECT_EQ(namesAt(rules, single.appSpecific), (std::vector<std::string>{"cmd r in mail"}));
    const auto& twice = rules.chordRules(test::kKeyR, CVNModifierFlags::command, KeyPressMode::doubleTap);
    EXPECT_EQ(namesAt(rules, twice.global), (std::vector<std::string>{"cmd r twice"}));
    EXPECT_TRUE(rules.chordRules(test::kKeyR, CVNModifierFlags::command, KeyPressMode::longPress).empty());
    // Modifiers are matched exactly, never as a subset.
    EXPECT_EQ(namesAt(rules, rules
                                 .chordRules(test::kKeyR, CVNModifierFlags::command | CVNModifierFlags::shift,
                                             KeyPressMode::singlePress)
                                 .global),
              (std::vector<std::string>{"cmd shift r"}));
    EXPECT_TRUE(rules.chordRules(test::kKeyR, {}, KeyPressMode::singlePress).empty());
    EXPECT_TRUE(rules.chordRules(test::kKeyA, CVNModifierFlags::option, KeyPressMode::singlePress).empty());

    const auto& middle = rules.buttonRules(MouseButtonType::middle, {});
    EXPECT_EQ(namesAt(rules, middle.global), (std::vector<std::string>{"middle"}));
    EXPECT_EQ(namesAt(rules, middle.appSpecific), (std::vector<std::string>{"middle in mail"}));
    EXPECT_EQ(namesAt(rules, rules.buttonRules(MouseButtonType::middle, CVNModifierFlags::option).global),
              (std::vector<std::string>{"opt middle"}));
    EXPECT_TRUE(rules.buttonRules(MouseButtonType::button4, {}).empty());

    EXPECT_EQ(namesAt(rules, rules.rulesOf<TriggerKind::DrawingGesture>()),
              (std::vector<std::string>{"circle", "square"}));
    EXPECT_EQ(namesAt(rules, rules.rulesOf<TriggerKind::TrackpadGesture>()), (std::vector<std::string>{"swipe"}));
    EXPECT_EQ(rules.rulesOf<TriggerKind::KeyboardShortcut>().size(), 6u);  // the disabled one left out
    EXPECT_TRUE(rules.rulesOf<TriggerKind::AutomationEvent>().empty());
    EXPECT_TRUE(rules.rulesOfKind(99).empty());
}

TEST(RuleSet, AppSpecificRulesAreFoundByTheFrontApplicationIgnoringCase) {
    auto on = [](std::string name, std::vector<std::string> apps) {
        return keyRule(std::move(name), KeyPressMode::singlePress, test::kKeyR, CVNModifierFlags::command,
                       onlyIn(std::move(apps)));
    };
    const RuleSet rules({
        on("mail", {"org.Example.Mail", "ORG.EXAMPLE.MAIL"}),
        on("notes", {"org.example.notes"}),
        on("both", {"org.example.notes", "org.example.mail"}),
        on("street", {"de.example.STRASSE"}),
        on("nowhere", {}),
    });
    const auto& bucket = rules.chordRules(test::kKeyR, CVNModifierFlags::command, KeyPressMode::singlePress);
    struct Case {
        std::optional<std::string> front;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"org.example.mail", {"mail", "both"}},
        {"ORG.example.NOTES", {"notes", "both"}},
        {"de.example.stra\u00dfe", {"street"}},  // folds to "strasse"
        {"org.example.other", {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const ContextSnapshot now = snapshot(c.front);
        EXPECT_EQ(namesAt(rules, bucket.appSpecificFor(now)), c.expected) << c.front.value_or("(none)");
        // The lookup agrees with the context test of every rule.
        std::vector<std::string> applying;
        for (std::uint32_t position : bucket.appSpecific)
            if (rules.contextMatches(position, now)) applying.push_back(rules[position].name);
        EXPECT_EQ(applying, c.expected) << c.front.value_or("(none)");
    }
}

// Contexts scoped to applications with a title pattern take a shorter way than the full test: the answer is the
// same for every front application and title.
TEST(RuleSet, ScopedTitleContextsAnswerAsTheFullTest) {
    auto scoped = [](std::vector<std::string> apps, std::string pattern) {
        AppContext context = onlyIn(std::move(apps));
        context.windowTitleRegex = std::move(pattern);
        return context;
    };
    AppContext excluding = scoped({"org.example.mail"}, "inbox");
    excluding.excludedBundleIdentifiers = {"ORG.EXAMPLE.MAIL"};
    AppContext onScreen = scoped({"org.example.mail"}, "inbox");
    onScreen.displayUUID = "screen-1";
    const std::vector<AppContext> contexts = {
        scoped({"org.Example.Mail"}, "inbox"),
        scoped({"org.example.notes", "ORG.EXAMPLE.MAIL"}, "inbox|draft"),
        scoped({"de.example.STRASSE"}, "^karte$"),
        scoped({}, "inbox"),
        scoped({"org.example.mail"}, "("),
        excluding,
        onScreen,
    };
    std::vector<TriggerRule> list;
    for (const auto& context : contexts) list.push_back(test::rule("r", TriggerKind::keySequence("x"), context));
    const RuleSet rules(list);
    for (std::optional<std::string> front :
         {std::optional<std::string>("org.example.mail"), std::optional<std::string>("ORG.example.Notes"),
          std::optional<std::string>("de.example.stra\u00dfe"), std::optional<std::string>("org.example.other"),
          std::optional<std::string>()}) {
        for (std::optional<std::string> title : {std::optional<std::string>("Inbox - Mail"),
                                                 std::optional<std::string>("Draft"), std::optional<std::string>("Karte"),
                                                 std::optional<std::string>()}) {
            const ContextSnapshot now = snapshot(front, title, "screen-1");
            const auto test = rules.contextTest(now);
            for (std::size_t i = 0; i < contexts.size(); ++i)
                EXPECT_EQ(test(i), ContextMatcher::matches(contexts[i], now))
                    << "rule " << i << " in " << front.value_or("(none)") << " titled " << title.value_or("(none)");
        }
    }
}

TEST(RuleSet, ATitleVerdictHoldsUntilTheTitleChanges) {
    const RuleSet rules({test::rule("mail", TriggerKind::keySequence("x"), withTitle("mail")),
                         test::rule("mail again", TriggerKind::keySequence("x"), withTitle("mail")),
                         test::rule("draft", TriggerKind::keySequence("x"), withTitle("^draft"))});
    struct Step {
        std::optional<std::string> title;
        std::vector<bool> expected;
    };
    const std::vector<Step> steps = {
        {"Inbox - Mail", {true, true, false}}, {"Inbox - Mail", {true, true, false}},
        {"Draft: Mail", {true, true, true}},   {"Notes", {false, false, false}},
        {std::nullopt, {false, false, false}}, {"Inbox - Mail", {true, true, false}},
    };
    for (const auto& step : steps) {
        const ContextSnapshot now = snapshot("x", step.title);
        const RuleSet::ContextTest applies = rules.contextTest(now);
        for (std::size_t i = 0; i < rules.size(); ++i)
            EXPECT_EQ(applies(i), step.expected[i]) << step.title.value_or("(none)") << " " << rules[i].name;
    }
}

TEST(RuleSet, SetsTestedInTurnOnOneThreadEachKeepTheirOwnVerdicts) {
    const RuleSet first({test::rule("a", TriggerKind::keySequence("x"), withTitle("report"))});
    const RuleSet second({test::rule("b", TriggerKind::keySequence("x"), withTitle("notes"))});
    const ContextSnapshot report = snapshot("x", "Report");
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(first.contextMatches(0, report));
        EXPECT_FALSE(second.contextMatches(0, report));
    }
    // Two tests of one set at once, for different titles, each answer for their own title.
    const ContextSnapshot notes = snapshot("x", "Notes");
    const RuleSet::ContextTest forReport = first.contextTest(report);
    const RuleSet::ContextTest forNotes = first.contextTest(notes);
    EXPECT_TRUE(forReport(0));
    EXPECT_FALSE(forNotes(0));
    EXPECT_TRUE(forReport(0));
    // A set that is gone and a new one with another pattern in its place.
    auto gone = std::make_unique<RuleSet>(std::vector{test::rule("c", TriggerKind::keySequence("x"), withTitle("r"))});
    EXPECT_TRUE(gone->contextMatches(0, report));
    gone.reset();
    const RuleSet replacement({test::rule("d", TriggerKind::keySequence("x"), withTitle("z"))});
    EXPECT_FALSE(replacement.contextMatches(0, report));
}

TEST(RuleSet, ThreadsTestingOneSetWithTheirOwnTitlesEachGetTheirOwnAnswer) {
    std::vector<TriggerRule> list;
    for (int i = 0; i < 20; ++i)
        list.push_back(
            test::rule(std::to_string(i), TriggerKind::keySequence("x"), withTitle("^w" + std::to_string(i) + "$")));
    const RuleSet rules(std::move(list));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const int front = (t * 7 + round) % 20;
                const ContextSnapshot now = snapshot("x", "w" + std::to_string(front));
                const RuleSet::ContextTest applies = rules.contextTest(now);
                for (int i = 0; i < 20; ++i)
                    if (applies(static_cast<std::size_t>(i)) != (i == front)) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace cvn
