// The contextual bar section: its default profiles, the choice of a profile and the readers.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyRequired;
using test::expectEveryKeyTolerant;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;

const Uuid kButtonId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const Uuid kProfileId = *Uuid::parse("6BA7B811-9DAD-11D1-80B4-00C04FD430C8");
const ContextualBarButton kSave{kButtonId, "Save",
                                "Kaydet",  "square.and.arrow.down",
                                "#123456", ActionKind::sendShortcut({1, CVNModifierFlags::command, "S"})};
const AppBarProfile kEditor{kProfileId, "Editor", {"org.example.Editor", "org.example.Other"}, {kSave}};

AppBarProfile profileFor(std::string appName, std::vector<std::string> bundleIDs) {
    return {Uuid::random(), std::move(appName), std::move(bundleIDs), {kSave}};
}

TEST(ContextualBarConfig, DefaultProfiles) {
    const ContextualBarConfig config;
    EXPECT_FALSE(config.isEnabled);
    const auto& profiles = ContextualBarConfig::defaultProfiles();
    EXPECT_EQ(config.profiles, profiles);

    struct Profile {
        const char* appName;
        std::vector<std::string> bundleIDs;
        std::size_t buttons;
    };
    const std::vector<Profile> expected = {
        {"Firefox / Chrome / Chromium",
         {"firefox", "firefox-esr", "org.mozilla.firefox", "google-chrome", "chromium", "org.chromium.Chromium"},
         5},
        {"VS Code / Kate / Text Editor", {"code", "com.visualstudio.code", "org.kde.kate", "org.gnome.TextEditor"}, 5},
        {"Files / Dolphin / Thunar", {"org.gnome.Nautilus", "org.kde.dolphin", "thunar", "nemo"}, 4},
        {"Zoom / Teams", {"Zoom", "us.zoom.Zoom", "teams-for-linux"}, 3},
        {"Global", {}, 6},
    };
    ASSERT_EQ(profiles.size(), expected.size());
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].appName);
        EXPECT_EQ(profiles[i].appName, expected[i].appName);
        EXPECT_EQ(profiles[i].bundleIDs, expected[i].bundleIDs);
        EXPECT_EQ(profiles[i].buttons.size(), expected[i].buttons);
        ids.insert(profiles[i].id);
        for (const auto& b : profiles[i].buttons) ids.insert(b.id);
    }
    EXPECT_EQ(ids.size(), 5u + 23u);  // every profile and button its own id

    struct Button {
        std::size_t profile, index;
        const char* titleEN;
        const char* titleTR;
        const char* symbol;
        const char* accent;
        const char* action;
    };
    const std::vector<Button> buttons = {
        {0, 0, "New Tab", "Yeni Sekme", "plus.square", "#6366F1",
         R"({"sendShortcut":{"_0":{"keyCode":17,"keyLabel":"T","modifiers":1,"pressMode":"singlePress"}}})"},
        {0, 3, "Reopen Tab", "Geri Aç", "arrow.uturn.backward", "#8B5CF6",
         R"({"sendShortcut":{"_0":{"keyCode":17,"keyLabel":"T","modifiers":9,"pressMode":"singlePress"}}})"},
        {0, 4, "Left Half", "Sol Yarı", "rectangle.lefthalf.filled", "#10B981", R"({"snapWindow":{"_0":"leftHalf"}})"},
        {1, 3, "Clipboard", "Pano", "doc.on.clipboard", "#F59E0B",
         R"({"systemCommand":{"_0":"openClipboardHistory"}})"},
        {2, 0, "New Folder", "Yeni Klasör", "folder.badge.plus", "#6366F1",
         R"({"sendShortcut":{"_0":{"keyCode":45,"keyLabel":"N","modifiers":9,"pressMode":"singlePress"}}})"},
        {2, 3, "Tile Screen", "Ekranı Döşe", "rectangle.split.2x2.fill", "#10B981",
         R"({"systemCommand":{"_0":"tileCurrentDisplay"}})"},
        {3, 0, "Mic Mute", "Mikrofon", "mic.slash.fill", "#F43F5E",
         R"({"sendShortcut":{"_0":{"keyCode":0,"keyLabel":"A","modifiers":9,"pressMode":"singlePress"}}})"},
        {3, 2, "Pin Ref", "Referans Sabitle", "pin.fill", "#06B6D4",
         R"({"systemCommand":{"_0":"pinScreenReference"}})"},
        {4, 3, "Pin Ref", "Sabitle", "pin.fill", "#F59E0B", R"({"systemCommand":{"_0":"pinScreenReference"}})"},
        {4, 5, "OCR", "OCR", "text.viewfinder", "#EC4899", R"({"systemCommand":{"_0":"screenshotOCR"}})"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.titleEN);
        const auto& button = profiles[b.profile].buttons[b.index];
        EXPECT_EQ(button.titleEN, b.titleEN);
        EXPECT_EQ(button.titleTR, b.titleTR);
        EXPECT_EQ(button.sfSymbol, b.symbol);
        EXPECT_EQ(button.accentHex, b.accent);
        EXPECT_EQ(writeJson(button.action), nlohmann::json::parse(b.action));
    }
}

TEST(ContextualBarConfig, DefaultProfilesAreBuiltOnceWithFixedIds) {
    const auto& profiles = ContextualBarConfig::defaultProfiles();
    EXPECT_EQ(&ContextualBarConfig::defaultProfiles(), &profiles);
    EXPECT_EQ(readText<ContextualBarConfig>(R"({"profiles":null})")->profiles, profiles);

    test::expectSameObjectOnEveryThread(profiles, &ContextualBarConfig::defaultProfiles);
}

TEST(ContextualBarConfig, LocalizedTitleHasNoEnglishFallback) {
    const auto& reopen = ContextualBarConfig::defaultProfiles()[0].buttons[3];
    EXPECT_EQ(reopen.localizedTitle(AppLanguage::tr), "Geri Aç");
    EXPECT_EQ(reopen.localizedTitle(AppLanguage::en), "Reopen Tab");
    ContextualBarButton untranslated = kSave;
    untranslated.titleTR.clear();
    EXPECT_EQ(untranslated.localizedTitle(AppLanguage::tr), "");
    EXPECT_EQ(untranslated.localizedTitle(AppLanguage::en), "Save");
}

TEST(ContextualBarConfig, ProfileChoice) {
    const auto& defaults = ContextualBarConfig::defaultProfiles();
    const AppBarProfile general = profileFor("A", {});
    const AppBarProfile finder = profileFor("B", {"com.apple.finder"});
    const AppBarProfile other = profileFor("C", {"org.example.Other"});

    struct Case {
        const char* name;
        std::vector<AppBarProfile> profiles;
        std::optional<std::string_view> bundleID;
        AppBarProfile expected;
    };
    const std::vector<Case> cases = {
        {"case ignored", defaults, "Google-Chrome", defaults[0]},
        {"exact", defaults, "us.zoom.Zoom", defaults[3]},
        {"later id of a profile", defaults, "org.gnome.TextEditor", defaults[1]},
        {"unknown", defaults, "org.example.Unknown", defaults[4]},
        {"no identifier", defaults, std::nullopt, defaults[4]},
        {"empty identifier", defaults, "", defaults[4]},
        {"general first does not hide", {general, finder}, "com.apple.finder", finder},
        {"general for the rest", {general, finder}, "com.apple.Safari", general},
        {"general for none", {general, finder}, std::nullopt, general},
        {"first general wins", {other, general, profileFor("D", {})}, "x", general},
        {"first listing wins", {other, profileFor("E", {"org.example.other"})}, "ORG.EXAMPLE.OTHER", other},
        {"empty list", {}, "com.apple.finder", defaults[4]},
        {"no general and no match", {finder, other}, "com.apple.Safari", defaults[4]},
        {"no general and no identifier", {finder, other}, std::nullopt, defaults[4]},
    };
    for (const auto& c : cases) {
        ContextualBarConfig config{true, c.profiles};
        EXPECT_EQ(config.profile(c.bundleID), c.expected) << c.name;
    }
    EXPECT_EQ(ContextualBarConfig{}.profile(std::nullopt).buttons.size(), 6u);
}

TEST(ContextualBarConfig, ButtonsAndProfilesStrictTheSectionTolerant) {
    expectEveryKeyRequired(kSave);
    expectEveryKeyRequired(kEditor);
    expectEveryKeyTolerant(ContextualBarConfig{true, {kEditor}}, ContextualBarConfig{});

    auto empty = readText<ContextualBarConfig>("{}");
    ASSERT_TRUE(empty.ok()) << empty.error().message();
    EXPECT_FALSE(empty->isEnabled);
    EXPECT_EQ(empty->profiles, ContextualBarConfig::defaultProfiles());

    auto none = readText<ContextualBarConfig>(R"({"profiles":[]})");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->profiles.empty());

    auto bare = readText<ContextualBarConfig>(
        R"({"profiles":[{"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","appName":"X","bundleIDs":[],"buttons":[]}]})");
    ASSERT_TRUE(bare.ok()) << bare.error().message();
    EXPECT_EQ(bare->profiles, (std::vector<AppBarProfile>{{kProfileId, "X", {}, {}}}));

    const std::string button = R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","titleEN":"Save","sfSymbol":"s",)"
                               R"("accentHex":"#123456","action":{"typeText":{"_0":"x"}}})";
    const std::string profile = R"({"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","appName":"X","bundleIDs":[],)";
    struct Failure {
        std::string text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"profiles":[)" + profile + R"("buttons":[)" + button + "]}]}", DecodingErrorKind::missingKey,
         "profiles[0].buttons[0].titleTR"},
        {R"({"profiles":[)" + profile + R"("buttons":null}]})", DecodingErrorKind::valueMissing, "profiles[0].buttons"},
        {R"({"profiles":[{"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","appName":"X",)"
         R"("bundleIDs":"com.apple.finder","buttons":[]}]})",
         DecodingErrorKind::wrongKind, "profiles[0].bundleIDs"},
        {R"({"profiles":[{"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","bundleIDs":[],"buttons":[]}]})",
         DecodingErrorKind::missingKey, "profiles[0].appName"},
        {R"({"profiles":{}})", DecodingErrorKind::wrongKind, "profiles"},
        {R"({"isEnabled":"yes"})", DecodingErrorKind::wrongKind, "isEnabled"},
    };
    for (const auto& f : failures) expectReadFailure<ContextualBarConfig>(f.text, f.kind, f.path);
}

TEST(ContextualBarConfig, WrittenValuesReadBackEqual) {
    expectRoundTrip(kSave);
    expectRoundTrip(kEditor);
    expectRoundTrip(ContextualBarConfig{});
    expectRoundTrip(ContextualBarConfig{true, {}});
    expectRoundTrip(ContextualBarConfig{false, {kEditor, {kProfileId, "", {}, {}}}});
    EXPECT_EQ(writeText(ContextualBarConfig{true, {}}), R"({"isEnabled":true,"profiles":[]})");

    for (const auto& other : std::vector<ContextualBarButton>{
             {Uuid::random(), "Save", "Kaydet", "square.and.arrow.down", "#123456", kSave.action},
             {kButtonId, "save", "Kaydet", "square.and.arrow.down", "#123456", kSave.action},
             {kButtonId, "Save", "kaydet", "square.and.arrow.down", "#123456", kSave.action},
             {kButtonId, "Save", "Kaydet", "square.and.arrow.up", "#123456", kSave.action},
             {kButtonId, "Save", "Kaydet", "square.and.arrow.down", "#654321", kSave.action},
             {kButtonId, "Save", "Kaydet", "square.and.arrow.down", "#123456",
              ActionKind::sendShortcut({1, CVNModifierFlags::command, "S", KeyPressMode::doubleTap})},
         })
        EXPECT_NE(kSave, other) << writeText(other);
    for (const auto& other : std::vector<AppBarProfile>{
             {Uuid::random(), "Editor", kEditor.bundleIDs, {kSave}},
             {kProfileId, "editor", kEditor.bundleIDs, {kSave}},
             {kProfileId, "Editor", {"org.example.Other", "org.example.Editor"}, {kSave}},
             {kProfileId, "Editor", kEditor.bundleIDs, {}},
         })
        EXPECT_NE(kEditor, other) << writeText(other);
    EXPECT_NE((ContextualBarConfig{true, {kEditor}}), (ContextualBarConfig{false, {kEditor}}));
}

}  // namespace
}  // namespace cvn
