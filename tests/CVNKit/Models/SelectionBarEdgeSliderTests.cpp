#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/ClipboardConfig.hpp"
#include "CVNKit/Models/EdgeSlidersConfig.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyTolerant;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;
using Kind = TextSelectionActionKind;

TEST(TextSelectionActionKind, CasesSymbolsAndTitles) {
    struct Row {
        Kind kind;
        const char* raw;
        bool ai;
        const char* symbol;
        const char* en;
        const char* tr;
    };
    const std::vector<Row> rows = {
        {Kind::copy, "copy", false, "doc.on.doc", "Copy", "Kopyala"},
        {Kind::searchWeb, "searchWeb", false, "magnifyingglass", "Search Web", "Web'de Ara"},
        {Kind::translate, "translate", false, "character.book.closed", "Translate", "Çevir"},
        {Kind::aiSummarize, "aiSummarize", true, "sparkles", "AI Summarize", "AI Özetle"},
        {Kind::aiFixGrammar, "aiFixGrammar", true, "text.badge.checkmark", "AI Fix Text", "AI Düzelt"},
        {Kind::aiExplainCode, "aiExplainCode", true, "chevron.left.forwardslash.chevron.right", "AI Explain Code",
         "AI Kodu Açıkla"},
        {Kind::aiFormalEmail, "aiFormalEmail", true, "envelope.fill", "AI Draft Email", "AI E-posta"},
        {Kind::jsonFormat, "jsonFormat", false, "curlybraces", "JSON", "JSON"},
        {Kind::toggleCase, "toggleCase", false, "textformat.size", "Case", "Büyük/Küçük"},
        {Kind::saveSnippet, "saveSnippet", false, "plus.square.on.square", "+Snippet", "+Snippet"},
    };
    const auto cases = allCases<Kind>();
    ASSERT_EQ(cases.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(cases[i], r.kind);
        EXPECT_EQ(rawValue(r.kind), r.raw);
        EXPECT_EQ(fromRawValue<Kind>(std::string_view(r.raw)), r.kind);
        EXPECT_EQ(isAIAction(r.kind), r.ai);
        EXPECT_EQ(sfSymbol(r.kind), r.symbol);
        EXPECT_EQ(localizedTitle(r.kind, AppLanguage::en), r.en);
        EXPECT_EQ(localizedTitle(r.kind, AppLanguage::tr), r.tr);
        EXPECT_EQ(writeText(r.kind), std::string("\"") + r.raw + "\"");
    }
    for (const char* bad : {"summarize", "Copy", "COPY", ""}) EXPECT_FALSE(fromRawValue<Kind>(std::string_view(bad)));
}

TEST(TextSelectionBarConfig, EmptyObjectReadsTheDefault) {
    auto bar = readText<TextSelectionBarConfig>("{}");
    ASSERT_TRUE(bar.ok()) << bar.error().message();
    EXPECT_EQ(*bar, TextSelectionBarConfig{});
    EXPECT_TRUE(bar->isEnabled);
    EXPECT_EQ(bar->enabledActions, (std::vector<Kind>{Kind::copy, Kind::searchWeb, Kind::translate, Kind::aiSummarize,
                                                      Kind::aiFixGrammar, Kind::jsonFormat, Kind::saveSnippet}));
    EXPECT_EQ(bar->excludedBundleIDs, ClipboardConfig::defaultExcludedBundleIDs());
    EXPECT_EQ(bar->excludedBundleIDs.size(), 6u);
    EXPECT_EQ(writeText(TextSelectionBarConfig{false, {Kind::toggleCase}, {"firefox"}}),
              R"({"enabledActions":["toggleCase"],"excludedBundleIDs":["firefox"],"isEnabled":false})");
}

TEST(TextSelectionBarConfig, TolerantKeysStrictValues) {
    const TextSelectionBarConfig custom{false, {Kind::aiExplainCode, Kind::toggleCase}, {}};
    expectEveryKeyTolerant(custom, TextSelectionBarConfig{});

    struct Accepted {
        const char* text;
        TextSelectionBarConfig expected;
    };
    const std::vector<Accepted> accepted = {
        {R"({"enabledActions":["aiExplainCode","toggleCase"]})",
         {true, {Kind::aiExplainCode, Kind::toggleCase}, ClipboardConfig::defaultExcludedBundleIDs()}},
        {R"({"enabledActions":[]})", {true, {}, ClipboardConfig::defaultExcludedBundleIDs()}},
        {R"({"enabledActions":["copy","copy"],"excludedBundleIDs":[],"isEnabled":null})", {true, {Kind::copy, Kind::copy}, {}}},
    };
    for (const auto& a : accepted) {
        auto read = readText<TextSelectionBarConfig>(a.text);
        ASSERT_TRUE(read.ok()) << a.text << ": " << read.error().message();
        EXPECT_EQ(*read, a.expected) << a.text;
    }

    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"enabledActions":["summarize"]})", DecodingErrorKind::unknownRawValue, "enabledActions[0]"},
        {R"({"enabledActions":["copy","aiSummarise"]})", DecodingErrorKind::unknownRawValue, "enabledActions[1]"},
        {R"({"enabledActions":["copy",null]})", DecodingErrorKind::valueMissing, "enabledActions[1]"},
        {R"({"enabledActions":"copy"})", DecodingErrorKind::wrongKind, "enabledActions"},
        {R"({"isEnabled":"yes"})", DecodingErrorKind::wrongKind, "isEnabled"},
        {R"({"excludedBundleIDs":[1]})", DecodingErrorKind::wrongKind, "excludedBundleIDs[0]"},
    };
    for (const auto& f : failures) expectReadFailure<TextSelectionBarConfig>(f.text, f.kind, f.path);
}

TEST(EdgeSlidersConfig, TolerantReadAndWrittenForm) {
    auto empty = readText<EdgeSlidersConfig>("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, (EdgeSlidersConfig{true, true, 6}));
    EXPECT_EQ(writeText(EdgeSlidersConfig{}),
              R"({"edgeWidthPixels":6.0,"leftEdgeBrightnessEnabled":true,"rightEdgeVolumeEnabled":true})");

    const EdgeSlidersConfig custom{false, false, 0};
    expectEveryKeyTolerant(custom, EdgeSlidersConfig{});
    auto zero = readText<EdgeSlidersConfig>(R"({"edgeWidthPixels":0})");
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero->edgeWidthPixels, 0);

    expectReadFailure<EdgeSlidersConfig>(R"({"edgeWidthPixels":"6"})", DecodingErrorKind::wrongKind, "edgeWidthPixels");
    expectReadFailure<EdgeSlidersConfig>(R"({"rightEdgeVolumeEnabled":0})", DecodingErrorKind::wrongKind,
                                         "rightEdgeVolumeEnabled");
}

TEST(SelectionBarEdgeSliderSections, WrittenValuesReadBackEqualAndEqualityCoversEveryField) {
    expectRoundTrip(TextSelectionBarConfig{});
    expectRoundTrip(TextSelectionBarConfig{false, {Kind::saveSnippet, Kind::aiFormalEmail}, {"a", "B"}});
    expectRoundTrip(EdgeSlidersConfig{});
    expectRoundTrip(EdgeSlidersConfig{false, true, 2.25});

    const TextSelectionBarConfig bar;
    for (const auto& other : std::vector<TextSelectionBarConfig>{
             {false, bar.enabledActions, bar.excludedBundleIDs},
             {true, {bar.enabledActions.rbegin(), bar.enabledActions.rend()}, bar.excludedBundleIDs},
             {true, bar.enabledActions, {bar.excludedBundleIDs.begin(), bar.excludedBundleIDs.end() - 1}},
         })
        EXPECT_NE(bar, other) << writeText(other);
    for (const auto& other : std::vector<EdgeSlidersConfig>{{false, true, 6}, {true, false, 6}, {true, true, 6.5}})
        EXPECT_NE(EdgeSlidersConfig{}, other) << writeText(other);
}

}  // namespace
}  // namespace cvn
