// The floating menu section and its radial sectors.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Models/FloatingMenuConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::expectEveryKeyRequired;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;
using test::writtenKeys;

const Uuid kSectorId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const RadialSector kTerminal{kSectorId, "Terminal", "terminal", "#112233",
                             ActionKind::launchApp("com.apple.Terminal", "Terminal", AppActionMode::toggleVisibility)};

TEST(FloatingMenuConfig, DefaultValueAndItsWrittenForm) {
    const FloatingMenuConfig config;
    EXPECT_TRUE(config.radialMenuEnabled);
    EXPECT_EQ(config.radialMenuShortcut,
              (KeyboardShortcutSpec{15, CVNModifierFlags(10), "R", KeyPressMode::singlePress}));
    EXPECT_TRUE(config.notchDrawerEnabled);
    EXPECT_EQ(config.notchHoverDelayMs, 220);
    EXPECT_FALSE(config.floatingWidgetEnabled);
    EXPECT_FALSE(config.floatingWidgetPosition.has_value());
    EXPECT_EQ(config.radialSectors, FloatingMenuConfig::defaultRadialSectors());

    const nlohmann::json json = writeJson(config);
    EXPECT_EQ(writtenKeys(config),
              (std::vector<std::string>{"floatingWidgetEnabled", "notchDrawerEnabled", "notchHoverDelayMs",
                                        "radialMenuEnabled", "radialMenuShortcut", "radialSectors"}));
    EXPECT_EQ(json["radialMenuShortcut"],
              nlohmann::json::parse(R"({"keyCode":15,"keyLabel":"R","modifiers":10,"pressMode":"singlePress"})"));
    EXPECT_EQ(json["notchHoverDelayMs"], 220);

    struct Sector {
        const char* title;
        const char* symbol;
        const char* accent;
        const char* action;
    };
    const std::vector<Sector> expected = {
        {"Left Half", "rectangle.lefthalf.filled", "#6366F1", R"({"snapWindow":{"_0":"leftHalf"}})"},
        {"Right Half", "rectangle.righthalf.filled", "#06B6D4", R"({"snapWindow":{"_0":"rightHalf"}})"},
        {"Center 70%", "rectangle.center.inset.filled", "#8B5CF6", R"({"snapWindow":{"_0":"center70"}})"},
        {"Clipboard", "doc.on.clipboard", "#10B981", R"({"systemCommand":{"_0":"openClipboardHistory"}})"},
        {"OCR Capture", "text.viewfinder", "#F59E0B", R"({"systemCommand":{"_0":"screenshotOCR"}})"},
        {"Dark Mode", "circle.lefthalf.filled", "#EC4899", R"({"systemCommand":{"_0":"toggleDarkMode"}})"},
    };
    const auto& sectors = json["radialSectors"];
    ASSERT_EQ(sectors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(sectors[i].size(), 5u);
        EXPECT_EQ(sectors[i]["id"], config.radialSectors[i].id.string());
        EXPECT_EQ(sectors[i]["title"], expected[i].title);
        EXPECT_EQ(sectors[i]["sfSymbol"], expected[i].symbol);
        EXPECT_EQ(sectors[i]["accentHex"], expected[i].accent);
        EXPECT_EQ(sectors[i]["action"], nlohmann::json::parse(expected[i].action));
    }
}

TEST(FloatingMenuConfig, DefaultSectorsAreBuiltOnceWithFixedIds) {
    const auto& sectors = FloatingMenuConfig::defaultRadialSectors();
    std::set<Uuid> ids;
    for (const auto& sector : sectors) {
        EXPECT_FALSE(sector.id.isNil());
        ids.insert(sector.id);
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(&FloatingMenuConfig::defaultRadialSectors(), &sectors);
    EXPECT_EQ(FloatingMenuConfig{}.radialSectors, sectors);

    test::expectSameObjectOnEveryThread(sectors, &FloatingMenuConfig::defaultRadialSectors);
}

TEST(FloatingMenuConfig, SectorsAndSectionAreStrict) {
    expectEveryKeyRequired(kTerminal);
    // Without a position the section writes exactly its six required keys.
    expectEveryKeyRequired(FloatingMenuConfig{});

    const std::string sector = writeText(kTerminal);
    const std::string rest = R"("radialMenuEnabled":true,"notchDrawerEnabled":true,"notchHoverDelayMs":220,)"
                             R"("floatingWidgetEnabled":false,"radialMenuShortcut":{"keyCode":15,"keyLabel":"R",)"
                             R"("modifiers":10,"pressMode":"singlePress"})";
    struct Case {
        std::string text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Case> failures = {
        {"{" + rest +
             R"(,"radialSectors":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":"T","sfSymbol":"s",)"
             R"("accentHex":"#000000","action":{"trackpadGesture":{},"snapWindow":{"_0":"leftHalf"},)"
             R"("typeText":{"_0":"x"}}}]})",
         DecodingErrorKind::typeMismatch, "radialSectors[0].action"},
        {"{" + rest +
             R"(,"radialSectors":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":"T","sfSymbol":"s",)"
             R"("accentHex":"#000000"}]})",
         DecodingErrorKind::missingKey, "radialSectors[0].action"},
        {"{" + rest + R"(,"radialSectors":[)" + sector + R"(,{"id":"nope"}]})", DecodingErrorKind::invalidUuid,
         "radialSectors[1].id"},
        {"{" + rest + R"(,"radialSectors":{}})", DecodingErrorKind::wrongKind, "radialSectors"},
        {"{" + rest + R"(,"radialSectors":[],"floatingWidgetPosition":[120]})", DecodingErrorKind::wrongKind,
         "floatingWidgetPosition"},
        {"{" + rest + R"(,"radialSectors":[],"floatingWidgetPosition":{"x":1,"y":2}})", DecodingErrorKind::wrongKind,
         "floatingWidgetPosition"},
        {"{" + rest + R"(,"radialSectors":[],"notchHoverDelayMs":220.5})", DecodingErrorKind::invalidNumber,
         "notchHoverDelayMs"},
    };
    for (const auto& f : failures) expectReadFailure<FloatingMenuConfig>(f.text, f.kind, f.path);

    auto twoCases = readText<FloatingMenuConfig>(failures[0].text);
    ASSERT_FALSE(twoCases.ok());
    EXPECT_EQ(twoCases.error().description, kUnionKeyCountDescription);

    // An empty sector list is a value; unknown keys are dropped.
    auto empty = readText<FloatingMenuConfig>("{" + rest + R"(,"radialSectors":[],"legacy":1})");
    ASSERT_TRUE(empty.ok()) << empty.error().message();
    EXPECT_TRUE(empty->radialSectors.empty());
    EXPECT_EQ(writeJson(*empty).count("legacy"), 0u);
}

TEST(FloatingMenuConfig, WidgetPositionIsOptional) {
    const std::string base = writeText(FloatingMenuConfig{});
    for (const char* absent : {"", R"(,"floatingWidgetPosition":null)"}) {
        std::string text = base.substr(0, base.size() - 1) + absent + "}";
        auto config = readText<FloatingMenuConfig>(text);
        ASSERT_TRUE(config.ok()) << config.error().message();
        EXPECT_FALSE(config->floatingWidgetPosition.has_value()) << text;
        EXPECT_EQ(*config, FloatingMenuConfig{});
    }

    auto placed =
        readText<FloatingMenuConfig>(base.substr(0, base.size() - 1) + R"(,"floatingWidgetPosition":[120,640]})");
    ASSERT_TRUE(placed.ok()) << placed.error().message();
    ASSERT_TRUE(placed->floatingWidgetPosition.has_value());
    EXPECT_EQ(*placed->floatingWidgetPosition, (Point{120, 640}));
    EXPECT_EQ(writeJson(*placed)["floatingWidgetPosition"], nlohmann::json::parse("[120.0,640.0]"));
    EXPECT_EQ(writeJson(*placed).size(), 7u);

    FloatingMenuConfig broken;
    broken.floatingWidgetPosition = Point{std::numeric_limits<double>::infinity(), 0};
    EXPECT_FALSE(encodeJsonText(broken).ok());
}

TEST(FloatingMenuConfig, WrittenValuesReadBackEqual) {
    expectRoundTrip(kTerminal);
    expectRoundTrip(FloatingMenuConfig{});
    expectRoundTrip(FloatingMenuConfig{false,
                                       {0, CVNModifierFlags::hyper, "A", KeyPressMode::longPress},
                                       {kTerminal},
                                       false,
                                       -5,
                                       true,
                                       Point{-12.5, 1e6}});

    const FloatingMenuConfig base;
    for (const auto& other : std::vector<FloatingMenuConfig>{
             {false, base.radialMenuShortcut, base.radialSectors, true, 220, false, std::nullopt},
             {true,
              {15, CVNModifierFlags(10), "R", KeyPressMode::doubleTap},
              base.radialSectors,
              true,
              220,
              false,
              std::nullopt},
             {true,
              base.radialMenuShortcut,
              {base.radialSectors.begin(), base.radialSectors.end() - 1},
              true,
              220,
              false,
              std::nullopt},
             {true,
              base.radialMenuShortcut,
              {base.radialSectors.rbegin(), base.radialSectors.rend()},
              true,
              220,
              false,
              std::nullopt},
             {true, base.radialMenuShortcut, base.radialSectors, false, 220, false, std::nullopt},
             {true, base.radialMenuShortcut, base.radialSectors, true, 221, false, std::nullopt},
             {true, base.radialMenuShortcut, base.radialSectors, true, 220, true, std::nullopt},
             {true, base.radialMenuShortcut, base.radialSectors, true, 220, false, Point{0, 0}},
         })
        EXPECT_NE(base, other) << writeText(other);
    EXPECT_NE((FloatingMenuConfig{true, base.radialMenuShortcut, {}, true, 220, false, Point{1, 2}}),
              (FloatingMenuConfig{true, base.radialMenuShortcut, {}, true, 220, false, Point{1, 3}}));
    for (const auto& other : std::vector<RadialSector>{
             {Uuid::random(), "Terminal", "terminal", "#112233", kTerminal.action},
             {kSectorId, "terminal", "terminal", "#112233", kTerminal.action},
             {kSectorId, "Terminal", "apple.terminal", "#112233", kTerminal.action},
             {kSectorId, "Terminal", "terminal", "#112234", kTerminal.action},
             {kSectorId, "Terminal", "terminal", "#112233",
              ActionKind::launchApp("com.apple.Terminal", "Terminal", AppActionMode::quit)},
         })
        EXPECT_NE(kTerminal, other) << writeText(other);
}

}  // namespace
}  // namespace cvn
