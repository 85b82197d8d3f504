// The configuration document: its fallbacks, the starter lists, the fresh document, the
// written form and what it never holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Models/CVNConfiguration.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectReadFailure;
using test::readText;
using test::writeJson;
using test::writeText;

const std::vector<std::string> kDocumentKeys = {
    "activeSmartPresetIDs",
    "aiConfig",
    "autoTilingConfig",
    "clipboardConfig",
    "companionDeckConfig",
    "contextualBarConfig",
    "customDrawingTemplates",
    "customSnapZones",
    "edgeSlidersConfig",
    "floatingMenuConfig",
    "focusDimmerConfig",
    "hyperKeyConfig",
    "linearMouseConfig",
    "preferences",
    "rules",
    "schemaVersion",
    "scrollConfig",
    "snippets",
    "textSelectionBarConfig",
    "voiceConfig",
    "windowSnapConfig",
    "workspaceSnapshots",
};

bool isDeckCode(const std::string& code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    const int value = std::stoi(code);
    return value >= 100000 && value <= 999999;
}

// The top-level keys in the order the text holds them.
std::vector<std::string> keysInTextOrder(const std::string& text) {
    std::vector<std::string> keys;
    const auto json = nlohmann::ordered_json::parse(text);
    for (const auto& [key, _] : json.items()) keys.push_back(key);
    return keys;
}

CVNConfiguration readDocument(const std::string& text) {
    auto document = readText<CVNConfiguration>(text);
    EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().message()) << " in " << text;
    return document.ok() ? *document : CVNConfiguration{};
}

// Every field away from its default and every list filled.
CVNConfiguration richDocument() {
    CVNConfiguration c = CVNConfiguration::fresh();
    c.schemaVersion = 9;
    c.preferences.uiMode = UIMode::pro;
    c.preferences.language =
        UserPreferences::defaultSystemLanguage() == AppLanguage::tr ? AppLanguage::en : AppLanguage::tr;
    c.preferences.hasCompletedOnboarding = true;
    c.scrollConfig.verticalScrollSpeedMultiplier = 2.5;
    c.hyperKeyConfig.isEnabled = true;
    c.windowSnapConfig.gapPadding = 0;
    c.clipboardConfig.maxHistoryItems = 50;
    c.floatingMenuConfig.floatingWidgetPosition = Point{120, 640};
    c.floatingMenuConfig.radialSectors.pop_back();
    c.textSelectionBarConfig.enabledActions = {TextSelectionActionKind::toggleCase};
    c.edgeSlidersConfig.edgeWidthPixels = 10;
    c.contextualBarConfig.isEnabled = true;
    c.contextualBarConfig.profiles = {c.contextualBarConfig.profiles.back()};
    c.autoTilingConfig.mode = TilingLayoutMode::grid;
    c.aiConfig.provider = AIProvider::gemini;
    c.aiConfig.apiKey = "sk-test";
    c.voiceConfig.localeIdentifier = "en-US";
    c.linearMouseConfig.disableAcceleration = true;
    c.focusDimmerConfig.isEnabled = true;
    c.companionDeckConfig = {true, 50000, "482913"};
    c.activeSmartPresetIDs = {"developer", "meetings"};
    c.rules.push_back(TriggerRule{Uuid::random(),
                                  "Typed",
                                  false,
                                  TriggerKind::keySequence(";;mail"),
                                  AppContext::global(),
                                  {ActionStep{Uuid::random(), true, ActionKind::typeText("me@example.org")}},
                                  false,
                                  "writer-pack",
                                  "note"});
    c.customSnapZones = {CustomSnapZone{Uuid::random(), "Left", "DISPLAY-1", 0, 0, 0.5, 1}};
    c.workspaceSnapshots = {WorkspaceSnapshot{
        Uuid::random(),
        "Desk",
        *parseISO8601("2026-03-01T08:15:00Z"),
        2,
        {SavedWindowLayout{Uuid::random(), "org.gnome.Nautilus", "Files", "Home", "DISPLAY-1", 0, 0, 0.5, 0.5}}}};
    c.snippets.push_back(SnippetItem{Uuid::random(), ";sig", "Signature", "Regards,\n{{clipboard}}", false});
    c.customDrawingTemplates = {DrawingTemplateRecord{Uuid::random(), "Zig", {{0, 0}, {1, 1}, {2, 0}}}};
    return c;
}

TEST(CVNConfiguration, EmptyObjectReadsTheFallbacks) {
    const CVNConfiguration document = readDocument("{}");
    EXPECT_EQ(document.schemaVersion, 1);
    EXPECT_EQ(document.preferences.language, UserPreferences::defaultSystemLanguage());
    EXPECT_EQ(document.preferences, UserPreferences{});
    EXPECT_EQ(document.scrollConfig, ScrollConfig{});
    EXPECT_EQ(document.hyperKeyConfig, HyperKeyConfig{});
    EXPECT_EQ(document.windowSnapConfig, WindowSnapConfig{});
    EXPECT_EQ(document.clipboardConfig, ClipboardConfig{});
    EXPECT_EQ(document.floatingMenuConfig, FloatingMenuConfig{});
    EXPECT_EQ(document.floatingMenuConfig.radialSectors.size(), 6u);
    EXPECT_EQ(document.textSelectionBarConfig, TextSelectionBarConfig{});
    EXPECT_EQ(document.edgeSlidersConfig, EdgeSlidersConfig{});
    EXPECT_EQ(document.contextualBarConfig, ContextualBarConfig{});
    EXPECT_EQ(document.autoTilingConfig, AutoTilingConfig{});
    EXPECT_EQ(document.aiConfig, AIConfig{});
    EXPECT_EQ(document.voiceConfig, VoiceConfig{});
    EXPECT_EQ(document.linearMouseConfig, LinearMouseConfig{});
    EXPECT_EQ(document.focusDimmerConfig, FocusDimmerConfig{});
    EXPECT_FALSE(document.companionDeckConfig.isEnabled);
    EXPECT_EQ(document.companionDeckConfig.port, 49490);
    EXPECT_TRUE(isDeckCode(document.companionDeckConfig.accessToken)) << document.companionDeckConfig.accessToken;
    EXPECT_TRUE(document.activeSmartPresetIDs.empty());
    EXPECT_TRUE(document.customSnapZones.empty());
    EXPECT_TRUE(document.workspaceSnapshots.empty());
    EXPECT_TRUE(document.customDrawingTemplates.empty());
    EXPECT_EQ(document.rules, CVNConfiguration::starterRules());
    EXPECT_EQ(document.snippets, CVNConfiguration::starterSnippets());
}

TEST(CVNConfiguration, StarterRules) {
    const auto& rules = CVNConfiguration::starterRules();
    struct Expected {
        const char* name;
        std::uint16_t keyCode;
        const char* label;
        SnapLayout layout;
        const char* shown;
    };
    const std::vector<Expected> expected = {
        {"Window Left Half", 123, "←", SnapLayout::leftHalf, "Super+Alt+←"},
        {"Window Right Half", 124, "→", SnapLayout::rightHalf, "Super+Alt+→"},
        {"Window Maximize", 126, "↑", SnapLayout::almostMaximize, "Super+Alt+↑"},
        {"Window Center 70%", 8, "C", SnapLayout::center70, "Super+Alt+C"},
    };
    ASSERT_EQ(rules.size(), expected.size());
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const TriggerRule& rule = rules[i];
        EXPECT_EQ(rule.name, expected[i].name);
        EXPECT_TRUE(rule.isEnabled);
        EXPECT_TRUE(rule.showHUDFeedback);
        EXPECT_EQ(rule.context, AppContext::global());
        EXPECT_FALSE(rule.presetTag.has_value());
        EXPECT_FALSE(rule.notes.has_value());
        const auto* chord = rule.trigger.as<TriggerKind::KeyboardShortcut>();
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(chord->shortcut.keyCode, expected[i].keyCode);
        EXPECT_EQ(chord->shortcut.modifiers.rawValue(), 6u);
        EXPECT_EQ(chord->shortcut.keyLabel, expected[i].label);
        EXPECT_EQ(chord->shortcut.pressMode, KeyPressMode::singlePress);
        EXPECT_EQ(chord->shortcut.displayString(), expected[i].shown);
        ASSERT_EQ(rule.steps.size(), 1u);
        EXPECT_TRUE(rule.steps[0].isEnabled);
        EXPECT_EQ(rule.steps[0].action, ActionKind::snapWindow(expected[i].layout));
        ids.insert(rule.id);
        ids.insert(rule.steps[0].id);
    }
    EXPECT_EQ(ids.size(), 8u);
}

TEST(CVNConfiguration, StarterSnippets) {
    const auto& snippets = CVNConfiguration::starterSnippets();
    struct Expected {
        const char* trigger;
        const char* title;
        const char* expansion;
    };
    const std::vector<Expected> expected = {
        {";date", "Today's Date", "{{isoDate}}"},
        {";time", "Current Time", "{{time}}"},
        {";uuid", "Generate UUID", "{{uuid}}"},
        {";shrug", "Shrug Emoticon", "\xC2\xAF\\_(\xE3\x83\x84)_/\xC2\xAF"},
    };
    ASSERT_EQ(snippets.size(), expected.size());
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        EXPECT_EQ(snippets[i].trigger, expected[i].trigger);
        EXPECT_EQ(snippets[i].title, expected[i].title);
        EXPECT_EQ(snippets[i].expansion, expected[i].expansion);
        EXPECT_TRUE(snippets[i].isEnabled);
        ids.insert(snippets[i].id);
    }
    EXPECT_EQ(ids.size(), 4u);
}

TEST(CVNConfiguration, StarterListsAreBuiltOnceWithFixedIds) {
    const auto& rules = CVNConfiguration::starterRules();
    const auto& snippets = CVNConfiguration::starterSnippets();
    EXPECT_EQ(&CVNConfiguration::starterRules(), &rules);
    EXPECT_EQ(&CVNConfiguration::starterSnippets(), &snippets);

    // Two reads that fall back hold the same ids; each makes its own deck code.
    const CVNConfiguration first = readDocument(R"({"rules":null,"snippets":null})");
    const CVNConfiguration second = readDocument("{}");
    ASSERT_EQ(first.rules.size(), 4u);
    for (std::size_t i = 0; i < first.rules.size(); ++i) {
        EXPECT_EQ(first.rules[i].id, second.rules[i].id);
        EXPECT_EQ(first.rules[i].steps[0].id, second.rules[i].steps[0].id);
    }
    EXPECT_EQ(first.snippets, second.snippets);
    EXPECT_EQ(CVNConfiguration::fresh().rules, rules);
    std::set<std::string> codes;
    for (int i = 0; i < 20; ++i) codes.insert(readDocument("{}").companionDeckConfig.accessToken);
    EXPECT_GT(codes.size(), 1u);

    test::expectSameObjectOnEveryThread(rules, &CVNConfiguration::starterRules);
    test::expectSameObjectOnEveryThread(snippets, &CVNConfiguration::starterSnippets);
}

TEST(CVNConfiguration, FreshDocument) {
    CVNConfiguration fresh = CVNConfiguration::fresh();
    EXPECT_EQ(fresh.schemaVersion, 3);
    EXPECT_TRUE(isDeckCode(fresh.companionDeckConfig.accessToken));
    EXPECT_EQ(fresh.preferences.language, UserPreferences::defaultSystemLanguage());
    EXPECT_EQ(fresh.rules, CVNConfiguration::starterRules());
    EXPECT_EQ(fresh.snippets, CVNConfiguration::starterSnippets());

    // The empty object apart from the version mark and the random code.
    CVNConfiguration empty = readDocument("{}");
    EXPECT_NE(fresh, empty);
    empty.schemaVersion = 3;
    empty.companionDeckConfig.accessToken = fresh.companionDeckConfig.accessToken;
    EXPECT_EQ(fresh, empty);
}

TEST(CVNConfiguration, EmptyListsAreValuesAndNullIsAbsent) {
    struct Case {
        const char* text;
        std::size_t rules;
        std::size_t snippets;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"rules":[]})", 0, 4},
             {R"({"rules":null})", 4, 4},
             {R"({"snippets":[]})", 4, 0},
             {R"({"snippets":null})", 4, 4},
             {R"({"rules":[],"snippets":[]})", 0, 0},
         }) {
        const CVNConfiguration document = readDocument(c.text);
        EXPECT_EQ(document.rules.size(), c.rules) << c.text;
        EXPECT_EQ(document.snippets.size(), c.snippets) << c.text;
    }
    const CVNConfiguration none = readDocument(R"({"rules":[],"snippets":[]})");
    const nlohmann::json written = writeJson(none);
    EXPECT_EQ(written["rules"], nlohmann::json::array());
    EXPECT_EQ(written["snippets"], nlohmann::json::array());
    EXPECT_TRUE(readDocument(written.dump()).rules.empty());
}

TEST(CVNConfiguration, WrittenDocumentHoldsAll22KeysSorted) {
    const std::vector<std::string>& sorted = kDocumentKeys;
    ASSERT_EQ(std::set<std::string>(sorted.begin(), sorted.end()).size(), 22u);
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    for (const CVNConfiguration& document :
         {CVNConfiguration::fresh(), readDocument(R"({"rules":[],"snippets":[]})"), richDocument()}) {
        const std::string text = writeText(document);
        EXPECT_EQ(keysInTextOrder(text), sorted);
        const auto pretty = encodeJsonText(document, JsonTextStyle::pretty);
        ASSERT_TRUE(pretty.ok());
        EXPECT_EQ(keysInTextOrder(*pretty), sorted);
    }
    EXPECT_EQ(writeJson(CVNConfiguration::fresh())["schemaVersion"], 3);
}

TEST(CVNConfiguration, VersionMarkIsCarriedAndUnknownKeysDrop) {
    const CVNConfiguration nine = readDocument(R"({"schemaVersion":9,"futureSection":{"x":1},"rules":[]})");
    EXPECT_EQ(nine.schemaVersion, 9);
    const nlohmann::json written = writeJson(nine);
    EXPECT_EQ(written["schemaVersion"], 9);
    EXPECT_EQ(written.count("futureSection"), 0u);
    EXPECT_EQ(written.size(), 22u);
    EXPECT_EQ(readDocument(R"({"schemaVersion":null})").schemaVersion, 1);
}

TEST(CVNConfiguration, PresentSectionsAreReadByTheirOwnReaders) {
    // Tolerant sections fill what is missing.
    const CVNConfiguration tolerant =
        readDocument(R"({"aiConfig":{"provider":"ollama"},"windowSnapConfig":{},"contextualBarConfig":{},)"
                     R"("preferences":{"uiMode":"pro"},"companionDeckConfig":{"port":8080}})");
    EXPECT_EQ(tolerant.aiConfig.modelName, "llama3.2");
    EXPECT_EQ(tolerant.aiConfig.provider, AIProvider::ollama);
    EXPECT_EQ(tolerant.windowSnapConfig, WindowSnapConfig{});
    EXPECT_EQ(writeJson(tolerant.windowSnapConfig).size(), 11u);
    EXPECT_EQ(tolerant.contextualBarConfig, ContextualBarConfig{});
    EXPECT_EQ(tolerant.preferences.uiMode, UIMode::pro);
    EXPECT_EQ(tolerant.preferences.language, UserPreferences::defaultSystemLanguage());
    EXPECT_EQ(tolerant.companionDeckConfig.port, 8080);
    EXPECT_TRUE(isDeckCode(tolerant.companionDeckConfig.accessToken));

    // Strict sections and every list element must be complete; the first failure fails the
    // document at its path.
    const std::string scroll = writeJson(ScrollConfig{}).dump();
    nlohmann::json floating = writeJson(FloatingMenuConfig{});
    floating.erase("notchHoverDelayMs");
    nlohmann::json sector = writeJson(FloatingMenuConfig{});
    sector["radialSectors"][2]["action"]["typeText"] = {{"_0", "x"}};
    nlohmann::json rule = writeJson(CVNConfiguration::starterRules()[0]);
    rule.erase("showHUDFeedback");
    nlohmann::json button = writeJson(ContextualBarConfig{});
    button["profiles"][4]["buttons"][1].erase("titleTR");

    struct Failure {
        std::string text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"scrollConfig":{"reverseExternalMouseScroll":true,"smoothMouseScrolling":true,)"
         R"("smoothScrollStepPixels":36,"smoothScrollDurationMs":140,"horizontalScrollSpeedMultiplier":1}})",
         DecodingErrorKind::missingKey, "scrollConfig.verticalScrollSpeedMultiplier"},
        {R"({"hyperKeyConfig":{}})", DecodingErrorKind::missingKey, "hyperKeyConfig.isEnabled"},
        {R"({"clipboardConfig":{"isEnabled":true}})", DecodingErrorKind::missingKey, "clipboardConfig.maxHistoryItems"},
        {R"({"floatingMenuConfig":)" + floating.dump() + "}", DecodingErrorKind::missingKey,
         "floatingMenuConfig.notchHoverDelayMs"},
        {R"({"floatingMenuConfig":)" + sector.dump() + "}", DecodingErrorKind::typeMismatch,
         "floatingMenuConfig.radialSectors[2].action"},
        {R"({"contextualBarConfig":)" + button.dump() + "}", DecodingErrorKind::missingKey,
         "contextualBarConfig.profiles[4].buttons[1].titleTR"},
        {R"({"rules":[)" + writeJson(CVNConfiguration::starterRules()[1]).dump() + "," + rule.dump() + "]}",
         DecodingErrorKind::missingKey, "rules[1].showHUDFeedback"},
        {R"({"snippets":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","trigger":";x","title":"X","expansion":"y"}]})",
         DecodingErrorKind::missingKey, "snippets[0].isEnabled"},
        {R"({"customSnapZones":[{}]})", DecodingErrorKind::missingKey, "customSnapZones[0].id"},
        {R"({"windowSnapConfig":{"gapPadding":"8"}})", DecodingErrorKind::wrongKind, "windowSnapConfig.gapPadding"},
        {R"({"textSelectionBarConfig":{"enabledActions":["summarize"]}})", DecodingErrorKind::unknownRawValue,
         "textSelectionBarConfig.enabledActions[0]"},
        {R"({"preferences":{"language":"de"}})", DecodingErrorKind::unknownRawValue, "preferences.language"},
        {R"({"schemaVersion":"3"})", DecodingErrorKind::wrongKind, "schemaVersion"},
        {R"({"activeSmartPresetIDs":[1]})", DecodingErrorKind::wrongKind, "activeSmartPresetIDs[0]"},
        {R"({"rules":{}})", DecodingErrorKind::wrongKind, "rules"},
        // The first failing key in field order wins.
        {R"({"scrollConfig":{},"rules":{}})", DecodingErrorKind::missingKey, "scrollConfig.reverseExternalMouseScroll"},
        {"[]", DecodingErrorKind::wrongKind, "(root)"},
        {"3", DecodingErrorKind::wrongKind, "(root)"},
        {"null", DecodingErrorKind::valueMissing, "(root)"},
    };
    for (const auto& f : failures) expectReadFailure<CVNConfiguration>(f.text, f.kind, f.path);
    auto complete = readText<CVNConfiguration>(R"({"scrollConfig":)" + scroll + "}");
    EXPECT_TRUE(complete.ok());
}

TEST(CVNConfiguration, SecretsAreNeverWrittenButStillRead) {
    CVNConfiguration document = CVNConfiguration::fresh();
    document.aiConfig.apiKey = "sk-test";
    document.companionDeckConfig.accessToken = "482913";
    for (auto style : {JsonTextStyle::compact, JsonTextStyle::pretty}) {
        const auto text = encodeJsonText(document, style);
        ASSERT_TRUE(text.ok());
        for (const char* secret : {"sk-test", "482913", "apiKey", "accessToken"})
            EXPECT_EQ(text->find(secret), std::string::npos) << secret << " in " << *text;
    }

    const CVNConfiguration older = readDocument(R"({"aiConfig":{"apiKey":"sk-test","provider":"gemini"},)"
                                                R"("companionDeckConfig":{"accessToken":"482913"}})");
    EXPECT_EQ(older.aiConfig.apiKey, "sk-test");
    EXPECT_EQ(older.aiConfig.provider, AIProvider::gemini);
    EXPECT_EQ(older.companionDeckConfig.accessToken, "482913");
    EXPECT_EQ(writeText(older).find("sk-test"), std::string::npos);
}

TEST(CVNConfiguration, WrittenDocumentReadsBackEqualExceptTheSecrets) {
    for (const CVNConfiguration& document : {CVNConfiguration::fresh(), richDocument()}) {
        const std::string text = writeText(document);
        CVNConfiguration back = readDocument(text);
        EXPECT_TRUE(back.aiConfig.apiKey.empty());
        EXPECT_TRUE(isDeckCode(back.companionDeckConfig.accessToken));
        EXPECT_EQ(writeText(back), text);
        back.aiConfig.apiKey = document.aiConfig.apiKey;
        back.companionDeckConfig.accessToken = document.companionDeckConfig.accessToken;
        EXPECT_EQ(back, document) << text;
    }

    // Equality covers every field.
    const CVNConfiguration base = richDocument();
    std::vector<std::pair<const char*, CVNConfiguration>> variants;
    auto vary = [&](const char* name, auto change) {
        CVNConfiguration other = base;
        change(other);
        variants.emplace_back(name, std::move(other));
    };
    vary("schemaVersion", [](auto& c) { c.schemaVersion = 3; });
    vary("preferences", [](auto& c) { c.preferences.showHUD = false; });
    vary("scrollConfig", [](auto& c) { c.scrollConfig.smoothMouseScrolling = false; });
    vary("hyperKeyConfig", [](auto& c) { c.hyperKeyConfig.sourceKeyCode = 0; });
    vary("windowSnapConfig", [](auto& c) { c.windowSnapConfig.outerPadding = 1; });
    vary("clipboardConfig", [](auto& c) { c.clipboardConfig.isEnabled = false; });
    vary("floatingMenuConfig", [](auto& c) { c.floatingMenuConfig.floatingWidgetPosition = Point{120, 641}; });
    vary("textSelectionBarConfig", [](auto& c) { c.textSelectionBarConfig.isEnabled = false; });
    vary("edgeSlidersConfig", [](auto& c) { c.edgeSlidersConfig.rightEdgeVolumeEnabled = false; });
    vary("contextualBarConfig", [](auto& c) { c.contextualBarConfig.profiles[0].buttons.pop_back(); });
    vary("autoTilingConfig", [](auto& c) { c.autoTilingConfig.masterRatio = 0.6; });
    vary("aiConfig", [](auto& c) { c.aiConfig.apiKey = "sk-other"; });
    vary("voiceConfig", [](auto& c) { c.voiceConfig.isEnabled = false; });
    vary("linearMouseConfig", [](auto& c) { c.linearMouseConfig.precisionScale = 0.5; });
    vary("focusDimmerConfig", [](auto& c) { c.focusDimmerConfig.dimOpacity = 0.5; });
    vary("companionDeckConfig", [](auto& c) { c.companionDeckConfig.accessToken = "482914"; });
    vary("activeSmartPresetIDs", [](auto& c) { c.activeSmartPresetIDs.pop_back(); });
    vary("rules", [](auto& c) { c.rules.back().isEnabled = true; });
    vary("customSnapZones", [](auto& c) { c.customSnapZones[0].name = "Right"; });
    vary("workspaceSnapshots", [](auto& c) { c.workspaceSnapshots[0].autoRestoreOnDisplayCount.reset(); });
    vary("snippets", [](auto& c) { std::swap(c.snippets[0], c.snippets[1]); });
    vary("customDrawingTemplates", [](auto& c) { c.customDrawingTemplates[0].points.pop_back(); });
    ASSERT_EQ(variants.size(), 22u);
    for (const auto& [name, other] : variants) EXPECT_NE(base, other) << name;

    // A copy is independent of its original.
    CVNConfiguration copy = base;
    copy.rules.clear();
    EXPECT_EQ(base.rules.size(), 5u);
}

TEST(CVNConfiguration, WritingFailsOnANumberThatIsNotFinite) {
    CVNConfiguration document = CVNConfiguration::fresh();
    document.focusDimmerConfig.dimOpacity = std::numeric_limits<double>::quiet_NaN();
    auto text = encodeJsonText(document);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(renderCodingPath(text.error().path), "focusDimmerConfig.dimOpacity");
}

}  // namespace
}  // namespace cvn
