#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AutoTilingConfig.hpp"
#include "CVNKit/Models/VoiceConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyTolerant;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;
using test::writtenKeys;

const AutoTilingConfig kCustomTiling{true, TilingLayoutMode::grid, 0.95, {}};
const AIConfig kCustomAI{false, AIProvider::openAICompatible, "https://llm.example.net", "gpt-4o-mini", ""};
const VoiceConfig kCustomVoice{false, VoiceControlMode::dictateOnly, "en-US",
                               {49, CVNModifierFlags::hyper, "Space", KeyPressMode::longPress}};

TEST(TilingAIVoiceSections, EnumerationTitlesAndSymbols) {
    struct Row {
        std::string raw;
        std::string_view en, tr, symbol;
    };
    auto check = [](auto cases, const std::vector<Row>& rows, auto symbolOf) {
        ASSERT_EQ(cases.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].raw);
            EXPECT_EQ(rawValue(cases[i]), rows[i].raw);
            EXPECT_EQ(localizedTitle(cases[i], AppLanguage::en), rows[i].en);
            EXPECT_EQ(localizedTitle(cases[i], AppLanguage::tr), rows[i].tr);
            EXPECT_EQ(symbolOf(cases[i]), rows[i].symbol);
        }
    };
    check(allCases<TilingLayoutMode>(),
          {{"masterStack", "Master + Stack", "Ana + Yığın (Master-Stack)", "rectangle.leadinghalf.inset.filled"},
           {"equalColumns", "Equal Columns", "Eşit Sütunlar", "rectangle.split.3x1.fill"},
           {"grid", "2×2 Grid", "2×2 Izgara (Grid)", "rectangle.split.2x2.fill"}},
          [](TilingLayoutMode m) { return sfSymbol(m); });
    auto noSymbol = [](auto) { return std::string_view(); };
    check(allCases<AIProvider>(),
          {{"smartLocal", "Smart On-Device (Offline)", "Yerel Akıllı Motor (Çevrimdışı)", ""},
           {"ollama", "Ollama (Local LLM)", "Ollama (Yerel LLM)", ""},
           {"gemini", "Google Gemini API", "Google Gemini API", ""},
           {"openAICompatible", "OpenAI / Compatible API", "OpenAI / Uyumlu API", ""}},
          noSymbol);
    check(allCases<VoiceControlMode>(),
          {{"smartCommandOrDictate", "Smart Command + Dictation", "Akıllı Komut + Dikte", ""},
           {"dictateOnly", "Dictation Only", "Sadece Metin Yazdır (Dikte)", ""}},
          noSymbol);
}

TEST(TilingAIVoiceSections, EmptyObjectsReadTheDefaults) {
    auto tiling = readText<AutoTilingConfig>("{}");
    ASSERT_TRUE(tiling.ok());
    EXPECT_EQ(*tiling, (AutoTilingConfig{false, TilingLayoutMode::masterStack, 0.55,
                                         {"com.corvane.app", "com.apple.systempreferences", "com.apple.SecurityAgent"}}));

    auto ai = readText<AIConfig>("{}");
    ASSERT_TRUE(ai.ok());
    EXPECT_EQ(*ai, (AIConfig{true, AIProvider::smartLocal, "http://127.0.0.1:11434", "llama3.2", ""}));

    auto voice = readText<VoiceConfig>("{}");
    ASSERT_TRUE(voice.ok());
    EXPECT_EQ(*voice, (VoiceConfig{true, VoiceControlMode::smartCommandOrDictate, "tr-TR",
                                   {9, CVNModifierFlags::option | CVNModifierFlags::shift, "V"}}));
    EXPECT_EQ(voice->pushToTalkShortcut.displayString(), "Alt+Shift+V");
    EXPECT_EQ(writeJson(VoiceConfig{})["pushToTalkShortcut"]["modifiers"], 10);
}

TEST(TilingAIVoiceSections, EveryKeyIsTolerant) {
    expectEveryKeyTolerant(kCustomTiling, AutoTilingConfig{});
    expectEveryKeyTolerant(kCustomAI, AIConfig{});
    expectEveryKeyTolerant(kCustomVoice, VoiceConfig{});

    struct Accepted {
        const char* text;
        AutoTilingConfig expected;
    };
    for (const auto& a : std::vector<Accepted>{
             {R"({"excludedBundleIDs":[]})", {false, TilingLayoutMode::masterStack, 0.55, {}}},
             {R"({"mode":"grid","masterRatio":0.95})",
              {false, TilingLayoutMode::grid, 0.95, AutoTilingConfig::defaultExcludedBundleIDs()}},
         }) {
        auto read = readText<AutoTilingConfig>(a.text);
        ASSERT_TRUE(read.ok()) << a.text;
        EXPECT_EQ(*read, a.expected) << a.text;
    }
}

TEST(TilingAIVoiceSections, PresentValuesAreReadStrictly) {
    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> tiling = {
        {R"({"mode":"columns"})", DecodingErrorKind::unknownRawValue, "mode"},
        {R"({"masterRatio":"0.5"})", DecodingErrorKind::wrongKind, "masterRatio"},
        {R"({"excludedBundleIDs":[null]})", DecodingErrorKind::valueMissing, "excludedBundleIDs[0]"},
    };
    for (const auto& f : tiling) expectReadFailure<AutoTilingConfig>(f.text, f.kind, f.path);
    const std::vector<Failure> ai = {
        {R"({"provider":"openai"})", DecodingErrorKind::unknownRawValue, "provider"},
        {R"({"modelName":3})", DecodingErrorKind::wrongKind, "modelName"},
        {R"({"apiKey":false})", DecodingErrorKind::wrongKind, "apiKey"},
        {R"("smartLocal")", DecodingErrorKind::wrongKind, "(root)"},
    };
    for (const auto& f : ai) expectReadFailure<AIConfig>(f.text, f.kind, f.path);
    const std::vector<Failure> voice = {
        {R"({"pushToTalkShortcut":{"keyCode":9,"modifiers":10,"keyLabel":"V"}})", DecodingErrorKind::missingKey,
         "pushToTalkShortcut.pressMode"},
        {R"({"pushToTalkShortcut":{}})", DecodingErrorKind::missingKey, "pushToTalkShortcut.keyCode"},
        {R"({"mode":"dictate"})", DecodingErrorKind::unknownRawValue, "mode"},
    };
    for (const auto& f : voice) expectReadFailure<VoiceConfig>(f.text, f.kind, f.path);
}

TEST(AIConfig, TheKeyIsReadButNeverWritten) {
    AIConfig config = kCustomAI;
    config.apiKey = "sk-test";
    const std::string text = writeText(config);
    EXPECT_EQ(text.find("sk-test"), std::string::npos) << text;
    EXPECT_EQ(text.find("apiKey"), std::string::npos) << text;
    EXPECT_EQ(writtenKeys(config), (std::vector<std::string>{"endpointURL", "isEnabled", "modelName", "provider"}));

    // A document from before the key moved to the credential store.
    auto older = readText<AIConfig>(R"({"provider":"gemini","apiKey":"sk-test"})");
    ASSERT_TRUE(older.ok()) << older.error().message();
    EXPECT_EQ(older->apiKey, "sk-test");
    EXPECT_EQ(older->provider, AIProvider::gemini);

    // Written and read back, everything survives but the key.
    auto back = readText<AIConfig>(text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->apiKey, "");
    back->apiKey = config.apiKey;
    EXPECT_EQ(*back, config);
}

TEST(TilingAIVoiceSections, WrittenValuesReadBackEqualAndEqualityCoversEveryField) {
    for (auto mode : allCases<TilingLayoutMode>()) expectRoundTrip(AutoTilingConfig{true, mode, 0.95, {"x"}});
    for (auto provider : allCases<AIProvider>()) expectRoundTrip(AIConfig{false, provider, "", "", ""});
    for (auto mode : allCases<VoiceControlMode>()) expectRoundTrip(VoiceConfig{false, mode, "", kCustomVoice.pushToTalkShortcut});
    expectRoundTrip(AutoTilingConfig{});
    expectRoundTrip(AIConfig{});
    expectRoundTrip(VoiceConfig{});
    EXPECT_EQ(writeJson(kCustomTiling)["masterRatio"], 0.95);

    const AutoTilingConfig tiling;
    for (const auto& other : std::vector<AutoTilingConfig>{
             {true, tiling.mode, 0.55, tiling.excludedBundleIDs},
             {false, TilingLayoutMode::equalColumns, 0.55, tiling.excludedBundleIDs},
             {false, tiling.mode, 0.5, tiling.excludedBundleIDs},
             {false, tiling.mode, 0.55, {"com.corvane.app"}},
         })
        EXPECT_NE(tiling, other) << writeText(other);
    const AIConfig ai;
    for (const auto& other : std::vector<AIConfig>{
             {false, ai.provider, ai.endpointURL, ai.modelName, ""},
             {true, AIProvider::ollama, ai.endpointURL, ai.modelName, ""},
             {true, ai.provider, "http://localhost:11434", ai.modelName, ""},
             {true, ai.provider, ai.endpointURL, "llama3.1", ""},
             {true, ai.provider, ai.endpointURL, ai.modelName, "k"},
         })
        EXPECT_NE(ai, other) << writeText(other);
    const VoiceConfig voice;
    for (const auto& other : std::vector<VoiceConfig>{
             {false, voice.mode, voice.localeIdentifier, voice.pushToTalkShortcut},
             {true, VoiceControlMode::dictateOnly, voice.localeIdentifier, voice.pushToTalkShortcut},
             {true, voice.mode, "tr_TR", voice.pushToTalkShortcut},
             {true, voice.mode, voice.localeIdentifier, {9, CVNModifierFlags::option, "V"}},
         })
        EXPECT_NE(voice, other) << writeText(other);
}

}  // namespace
}  // namespace cvn
