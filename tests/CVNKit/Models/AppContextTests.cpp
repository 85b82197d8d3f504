#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/AppContext.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

TEST(AppContext, GlobalIsWrittenWithoutOptionalKeys) {
    const AppContext global = AppContext::global();
    EXPECT_EQ(global.scope, AppContext::Scope::global);
    EXPECT_TRUE(global.bundleIdentifiers.empty());
    EXPECT_TRUE(global.excludedBundleIdentifiers.empty());
    EXPECT_EQ(writeText(global),
              canonical(R"({"bundleIdentifiers": [], "excludedBundleIdentifiers": [], "scope": "global"})"));
    EXPECT_EQ(global, AppContext{});
}

TEST(AppContext, RoundTrips) {
    const std::vector<AppContext> contexts = {
        AppContext::global(),
        {AppContext::Scope::specificApps,
         {"org.gnome.Nautilus", "firefox"},
         {"com.corvane.app"},
         "^Inbox",
         "DISPLAY-1"},
        {AppContext::Scope::global, {}, {"firefox"}, std::nullopt, "DISPLAY-2"},
        {AppContext::Scope::specificApps, {"firefox"}, {}, "", std::nullopt},  // an empty pattern is kept as written
    };
    for (const auto& context : contexts) expectRoundTrip(context);

    auto withNulls = readText<AppContext>(
        R"({"scope":"specificApps","bundleIdentifiers":["a"],"excludedBundleIdentifiers":[],"windowTitleRegex":null,"displayUUID":null,"color":"red"})");
    ASSERT_TRUE(withNulls.ok()) << withNulls.error().message();
    EXPECT_EQ(*withNulls, (AppContext{AppContext::Scope::specificApps, {"a"}, {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(writeText(*withNulls),
              R"({"bundleIdentifiers":["a"],"excludedBundleIdentifiers":[],"scope":"specificApps"})");
}

TEST(AppContext, StrictReadFailures) {
    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"scope":"global","bundleIdentifiers":[]})", DecodingErrorKind::missingKey, "excludedBundleIdentifiers"},
        {R"({"bundleIdentifiers":[],"excludedBundleIdentifiers":[]})", DecodingErrorKind::missingKey, "scope"},
        {R"({"scope":"everywhere","bundleIdentifiers":[],"excludedBundleIdentifiers":[]})",
         DecodingErrorKind::unknownRawValue, "scope"},
        {R"({"scope":"Global","bundleIdentifiers":[],"excludedBundleIdentifiers":[]})",
         DecodingErrorKind::unknownRawValue, "scope"},
        {R"({"scope":"global","bundleIdentifiers":null,"excludedBundleIdentifiers":[]})",
         DecodingErrorKind::valueMissing, "bundleIdentifiers"},
        {R"({"scope":"global","bundleIdentifiers":["a",3],"excludedBundleIdentifiers":[]})",
         DecodingErrorKind::wrongKind, "bundleIdentifiers[1]"},
        {R"({"scope":"global","bundleIdentifiers":[],"excludedBundleIdentifiers":[],"displayUUID":7})",
         DecodingErrorKind::wrongKind, "displayUUID"},
    };
    for (const auto& f : failures) expectReadFailure<AppContext>(f.text, f.kind, f.path);
}

TEST(AppContext, EqualityAndHashFollowEveryField) {
    const AppContext base{AppContext::Scope::specificApps, {"a", "b"}, {"c"}, "x", "d"};
    const AppContext same = base;
    EXPECT_EQ(base, same);
    EXPECT_EQ(std::hash<AppContext>{}(base), std::hash<AppContext>{}(same));

    const std::vector<AppContext> different = {
        {AppContext::Scope::global, {"a", "b"}, {"c"}, "x", "d"},
        {AppContext::Scope::specificApps, {"b", "a"}, {"c"}, "x", "d"},  // order counts
        {AppContext::Scope::specificApps, {"a", "b"}, {}, "x", "d"},
        {AppContext::Scope::specificApps, {"a", "b"}, {"c"}, std::nullopt, "d"},
        {AppContext::Scope::specificApps, {"a", "b"}, {"c"}, "x", std::nullopt},
    };
    for (const auto& other : different) EXPECT_NE(base, other);
}

TEST(ContextSnapshot, ComparesEveryField) {
    const ContextSnapshot base{"firefox", "Firefox", "Inbox", std::nullopt};
    EXPECT_EQ(base, (ContextSnapshot{"firefox", "Firefox", "Inbox", std::nullopt}));
    EXPECT_NE(base, (ContextSnapshot{"firefox", "Firefox", "Drafts", std::nullopt}));
    EXPECT_NE(base, (ContextSnapshot{"firefox", "Firefox", std::nullopt, std::nullopt}));
    EXPECT_NE(base, (ContextSnapshot{"firefox", "Firefox", "Inbox", ""}));  // empty differs from an empty string
}

TEST(AppContextScope, CasesInOrder) {
    const auto cases = allCases<AppContext::Scope>();
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(rawValue(cases[0]), "global");
    EXPECT_EQ(rawValue(cases[1]), "specificApps");
}

}  // namespace
}  // namespace cvn
