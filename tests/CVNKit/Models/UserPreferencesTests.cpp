#include "CVNKit/Models/UserPreferences.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn {
namespace {

TEST(UserPreferences, EmptyObjectReadsEveryDefault) {
    auto prefs = decodeJsonText<UserPreferences>("{}");
    ASSERT_TRUE(prefs.ok());
    EXPECT_TRUE(prefs->isEngineEnabled);
    EXPECT_EQ(prefs->uiMode, UIMode::simple);
    EXPECT_EQ(prefs->language, UserPreferences::defaultSystemLanguage());
    EXPECT_TRUE(prefs->showDockIcon);
    EXPECT_TRUE(prefs->showHUD);
    EXPECT_TRUE(prefs->showLiveGestureHUD);
    EXPECT_FALSE(prefs->launchAtLogin);
    EXPECT_FALSE(prefs->iCloudSyncEnabled);
    EXPECT_FALSE(prefs->hasCompletedOnboarding);
    EXPECT_EQ(*prefs, UserPreferences{});
}

TEST(UserPreferences, ReadsAndFailsAsTheRawValuesSay) {
    struct Case {
        const char* json;
        bool ok;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"language": "tr", "uiMode": "pro"})", true},
             {R"({"language": null})", true},
             {R"({"uiMode": null, "showHUD": null})", true},
             {R"({"language": "de"})", false},
             {R"({"language": "EN"})", false},
             {R"({"uiMode": "Pro"})", false},
             {R"({"showHUD": 1})", false},
             {R"({"isEngineEnabled": "true"})", false},
             {R"([])", false},
         }) {
        EXPECT_EQ(decodeJsonText<UserPreferences>(c.json).ok(), c.ok) << c.json;
    }
    auto tr = decodeJsonText<UserPreferences>(R"({"language": "tr", "uiMode": "pro"})");
    EXPECT_EQ(tr->language, AppLanguage::tr);
    EXPECT_EQ(tr->uiMode, UIMode::pro);
    auto bad = decodeJsonText<UserPreferences>(R"({"language": "de"})");
    EXPECT_EQ(bad.error().kind, DecodingErrorKind::unknownRawValue);
    EXPECT_EQ(bad.error().path, (CodingPath{std::string("language")}));
}

TEST(UserPreferences, OneKeyKeepsTheRestAtDefaultsAndUnknownKeysDrop) {
    auto prefs = decodeJsonText<UserPreferences>(R"({"hasCompletedOnboarding": true, "legacy": 1})");
    ASSERT_TRUE(prefs.ok());
    UserPreferences expected;
    expected.hasCompletedOnboarding = true;
    EXPECT_EQ(*prefs, expected);
    Json written;
    ASSERT_TRUE(encodeJson(*prefs, written).ok());
    EXPECT_EQ(written.size(), 9u);
    EXPECT_FALSE(written.contains("legacy"));
}

TEST(UserPreferences, WriteThenReadIsEqualForEveryField) {
    UserPreferences prefs{false, UIMode::pro, AppLanguage::tr, false, false, false, true, true, true};
    auto text = encodeJsonText(prefs);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"({"hasCompletedOnboarding":true,"iCloudSyncEnabled":true,"isEngineEnabled":false,"language":"tr",)"
              R"("launchAtLogin":true,"showDockIcon":false,"showHUD":false,"showLiveGestureHUD":false,"uiMode":"pro"})");
    EXPECT_EQ(*decodeJsonText<UserPreferences>(*text), prefs);
}

TEST(UserPreferences, SystemLanguageFromFirstPreferredEntry) {
    struct Case {
        std::vector<std::string> languages;
        AppLanguage expected;
    };
    for (const auto& c : std::vector<Case>{{{"TR-tr"}, AppLanguage::tr},
                                           {{"tr"}, AppLanguage::tr},
                                           {{"trk"}, AppLanguage::tr},
                                           {{"en-TR"}, AppLanguage::en},
                                           {{}, AppLanguage::en},
                                           {{"de-DE", "tr-TR"}, AppLanguage::en}}) {
        EXPECT_EQ(UserPreferences::languageFor(c.languages), c.expected);
    }
    EXPECT_EQ(UserPreferences::defaultSystemLanguage(MapEnvironment{{"LANG", "tr_TR.UTF-8"}}), AppLanguage::tr);
    EXPECT_EQ(UserPreferences::defaultSystemLanguage(MapEnvironment{{"LANGUAGE", "en"}, {"LANG", "tr_TR.UTF-8"}}),
              AppLanguage::en);
    EXPECT_EQ(UserPreferences::defaultSystemLanguage(MapEnvironment{{"LC_ALL", "C"}}), AppLanguage::en);
}

TEST(AppLanguage, NamesAndRawValues) {
    EXPECT_EQ(displayName(AppLanguage::en), "English");
    EXPECT_EQ(displayName(AppLanguage::tr), "Türkçe");
    EXPECT_EQ(rawValue(AppLanguage::tr), "tr");
    EXPECT_EQ(allCases<UIMode>(), (std::array{UIMode::simple, UIMode::pro}));
}

}  // namespace
}  // namespace cvn
