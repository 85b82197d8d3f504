#include "CVNKit/Foundation/Environment.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace cvn {
namespace {

TEST(Environment, PreferredLanguagesFollowLanguageThenLocaleVariables) {
    struct Case {
        MapEnvironment env;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {{}, {}},
        {{{"LANG", "tr_TR.UTF-8"}}, {"tr-TR"}},
        {{{"LANGUAGE", "de:en_GB"}, {"LANG", "tr_TR.UTF-8"}}, {"de", "en-GB", "tr-TR"}},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "POSIX"}, {"LANG", "en_US.UTF-8"}}, {"en-US"}},
        {{{"LC_ALL", "sr_RS@latin"}}, {"sr-RS"}},
        {{{"LANGUAGE", "::tr"}, {"LANG", ""}}, {"tr"}},
        {{{"LC_MESSAGES", "C.UTF-8"}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.env.preferredLanguages(), c.expected);
}

TEST(Environment, TheDateLocaleIsDecidedByTheFirstSetOfLcAllLcTimeAndLang) {
    struct Case {
        MapEnvironment env;
        std::optional<std::string> expected;
    };
    std::vector<Case> cases = {
        {{}, std::nullopt},
        {{{"LANG", "tr_TR.UTF-8"}}, "tr-TR"},
        {{{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "tr_TR.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "de-DE"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}}, "en-GB"},
        // "C" decides too: the later variables are not looked at.
        {{{"LC_ALL", "C"}, {"LANG", "tr_TR.UTF-8"}}, std::nullopt},
        {{{"LC_TIME", "POSIX"}, {"LANG", "tr_TR.UTF-8"}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.env.dateLocale(), c.expected);
}

TEST(Environment, TheNumberLocaleIsDecidedByTheFirstSetOfLcAllLcNumericAndLang) {
    struct Case {
        MapEnvironment env;
        std::optional<std::string> expected;
    };
    std::vector<Case> cases = {
        {{}, std::nullopt},
        {{{"LANG", "tr_TR.UTF-8"}}, "tr-TR"},
        {{{"LC_NUMERIC", "de_DE.UTF-8"}, {"LANG", "tr_TR.UTF-8"}, {"LC_TIME", "fr_FR"}}, "de-DE"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}}, "en-GB"},
        {{{"LC_ALL", "C"}, {"LANG", "tr_TR.UTF-8"}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.env.numberLocale(), c.expected);
}

TEST(Environment, XdgFoldersFallBackToHomeAndIgnoreRelativePaths) {
    MapEnvironment env{{"HOME", "/home/ada"}};
    EXPECT_EQ(env.dataHome(), "/home/ada/.local/share");
    EXPECT_EQ(env.configHome(), "/home/ada/.config");
    EXPECT_FALSE(env.runtimeDir());

    env.set("XDG_DATA_HOME", "relative/data");
    env.set("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(env.dataHome(), "/home/ada/.local/share");
    EXPECT_FALSE(env.runtimeDir());

    env.set("XDG_DATA_HOME", "/data");
    env.set("XDG_CONFIG_HOME", "/config");
    env.set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(env.dataHome(), "/data");
    EXPECT_EQ(env.configHome(), "/config");
    EXPECT_EQ(env.runtimeDir(), std::filesystem::path("/run/user/1000"));
}

TEST(Environment, EmptyValueCountsAsUnset) {
    MapEnvironment env{{"HOME", ""}, {"X", "1"}};
    EXPECT_FALSE(env.get("HOME"));
    EXPECT_EQ(env.get("X"), "1");
    EXPECT_TRUE(env.home().is_absolute());
}

}  // namespace
}  // namespace cvn
