#include <gtest/gtest.h>

#include <atomic>
#include <optional>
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

}  // namespace
}  // namespace cvn
