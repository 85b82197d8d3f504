// The scroll, Hyper-key and window-snapping sections.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CVNKit/Models/HyperKeyConfig.hpp"
#include "CVNKit/Models/ScrollConfig.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"
#include "ModelTestSupport.hpp"
#include "SectionTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectEveryKeyRequired;
using test::expectEveryKeyTolerant;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeJson;
using test::writeText;
using test::writtenKeys;

const ScrollConfig kCustomScroll{false, false, 12.5, 300, -1, 2.5};
const HyperKeyConfig kCustomHyper{true, 0, false};
const WindowSnapConfig kCustomSnap{false, 0, 20, 4, 120, false, false, CVNModifierFlags(32),
                                   false, CVNModifierFlags::hyper, false};

TEST(ScrollHyperSnapSections, DefaultsAndWrittenForms) {
    const ScrollConfig scroll;
    EXPECT_TRUE(scroll.reverseExternalMouseScroll);
    EXPECT_TRUE(scroll.smoothMouseScrolling);
    EXPECT_EQ(scroll.smoothScrollStepPixels, 36);
    EXPECT_EQ(scroll.smoothScrollDurationMs, 140);
    EXPECT_EQ(scroll.horizontalScrollSpeedMultiplier, 1.0);
    EXPECT_EQ(scroll.verticalScrollSpeedMultiplier, 1.0);
    EXPECT_EQ(writeText(scroll), R"({"horizontalScrollSpeedMultiplier":1.0,"reverseExternalMouseScroll":true,)"
                                 R"("smoothMouseScrolling":true,"smoothScrollDurationMs":140.0,)"
                                 R"("smoothScrollStepPixels":36.0,"verticalScrollSpeedMultiplier":1.0})");

    EXPECT_EQ(writeText(HyperKeyConfig{}), R"({"isEnabled":false,"sourceKeyCode":57,"tapSendsEscape":true})");

    const auto snap = writeJson(WindowSnapConfig{});
    EXPECT_EQ(snap.size(), 11u);
    EXPECT_EQ(snap, nlohmann::json::parse(R"({"animateTransitions":true,"cornerHotZoneSize":90,
        "edgeHotZoneWidth":18,"edgeSnappingEnabled":true,"gapPadding":8,"magneticSiblingResizeEnabled":true,
        "modifierMoveEnabled":true,"modifierMoveFlags":6,"modifierResizeEnabled":true,"modifierResizeFlags":14,
        "outerPadding":8})"));
}

TEST(ScrollHyperSnapSections, WindowSnapEmptyObjectReadsDefaultsAndWritesElevenKeys) {
    auto snap = readText<WindowSnapConfig>("{}");
    ASSERT_TRUE(snap.ok()) << snap.error().message();
    EXPECT_EQ(*snap, WindowSnapConfig{});
    EXPECT_EQ(writtenKeys(*snap),
              (std::vector<std::string>{"animateTransitions", "cornerHotZoneSize", "edgeHotZoneWidth",
                                        "edgeSnappingEnabled", "gapPadding", "magneticSiblingResizeEnabled",
                                        "modifierMoveEnabled", "modifierMoveFlags", "modifierResizeEnabled",
                                        "modifierResizeFlags", "outerPadding"}));

    auto mixed = readText<WindowSnapConfig>(R"({"gapPadding":null,"modifierMoveEnabled":false,"legacy":1})");
    ASSERT_TRUE(mixed.ok()) << mixed.error().message();
    WindowSnapConfig expected;
    expected.modifierMoveEnabled = false;
    EXPECT_EQ(*mixed, expected);
}

TEST(ScrollHyperSnapSections, WindowSnapIsTolerantKeyByKeyButNotOfWrongKinds) {
    expectEveryKeyTolerant(kCustomSnap, WindowSnapConfig{});

    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"gapPadding":"8"})", DecodingErrorKind::wrongKind, "gapPadding"},
        {R"({"edgeSnappingEnabled":1})", DecodingErrorKind::wrongKind, "edgeSnappingEnabled"},
        {R"({"modifierMoveFlags":-6})", DecodingErrorKind::invalidNumber, "modifierMoveFlags"},
        {R"({"modifierResizeFlags":14.5})", DecodingErrorKind::invalidNumber, "modifierResizeFlags"},
        {R"({"cornerHotZoneSize":[90]})", DecodingErrorKind::wrongKind, "cornerHotZoneSize"},
        {R"(null)", DecodingErrorKind::valueMissing, "(root)"},
        {R"([])", DecodingErrorKind::wrongKind, "(root)"},
    };
    for (const auto& f : failures) expectReadFailure<WindowSnapConfig>(f.text, f.kind, f.path);
}

TEST(ScrollHyperSnapSections, ScrollAndHyperKeyAreStrict) {
    expectEveryKeyRequired(ScrollConfig{});
    expectEveryKeyRequired(HyperKeyConfig{});

    const std::string scrollWithoutVertical =
        R"({"reverseExternalMouseScroll":true,"smoothMouseScrolling":true,"smoothScrollStepPixels":36,)"
        R"("smoothScrollDurationMs":140,"horizontalScrollSpeedMultiplier":1})";
    expectReadFailure<ScrollConfig>(scrollWithoutVertical, DecodingErrorKind::missingKey,
                                    "verticalScrollSpeedMultiplier");
    expectReadFailure<ScrollConfig>("{}", DecodingErrorKind::missingKey, "reverseExternalMouseScroll");
    expectReadFailure<HyperKeyConfig>(R"({"isEnabled":true,"sourceKeyCode":57})", DecodingErrorKind::missingKey,
                                      "tapSendsEscape");

    struct KeyCodeCase {
        const char* value;
        bool ok;
    };
    for (const auto& c : std::vector<KeyCodeCase>{
             {"0", true}, {"57", true}, {"65535", true}, {"70000", false}, {"-1", false}, {"1.5", false}, {"\"57\"", false}}) {
        auto hyper = readText<HyperKeyConfig>(std::string(R"({"isEnabled":true,"tapSendsEscape":true,"sourceKeyCode":)") +
                                              c.value + "}");
        EXPECT_EQ(hyper.ok(), c.ok) << c.value;
        if (!hyper.ok()) {
            EXPECT_EQ(renderCodingPath(hyper.error().path), "sourceKeyCode") << c.value;
        }
    }

    auto extra = readText<HyperKeyConfig>(R"({"isEnabled":true,"sourceKeyCode":0,"tapSendsEscape":false,"x":1})");
    ASSERT_TRUE(extra.ok());
    EXPECT_EQ(*extra, kCustomHyper);
}

TEST(ScrollHyperSnapSections, WrittenValuesReadBackEqual) {
    expectRoundTrip(ScrollConfig{});
    expectRoundTrip(kCustomScroll);
    expectRoundTrip(HyperKeyConfig{});
    expectRoundTrip(kCustomHyper);
    expectRoundTrip(WindowSnapConfig{});
    expectRoundTrip(kCustomSnap);
    // A chord without a named modifier bit is kept as it is.
    EXPECT_EQ(writeJson(kCustomSnap)["modifierMoveFlags"], 32);
}

TEST(ScrollHyperSnapSections, ANumberThatIsNotFiniteFailsTheWrite) {
    WindowSnapConfig snap;
    snap.gapPadding = std::numeric_limits<double>::quiet_NaN();
    auto written = encodeJsonText(snap);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(renderCodingPath(written.error().path), "gapPadding");
    ScrollConfig scroll;
    scroll.verticalScrollSpeedMultiplier = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeJsonText(scroll).ok());
}

TEST(ScrollHyperSnapSections, EqualityCoversEveryField) {
    const std::vector<ScrollConfig> scrolls = {
        {false, true, 36, 140, 1, 1}, {true, false, 36, 140, 1, 1}, {true, true, 37, 140, 1, 1},
        {true, true, 36, 141, 1, 1},  {true, true, 36, 140, 2, 1},  {true, true, 36, 140, 1, 2},
    };
    for (const auto& other : scrolls) EXPECT_NE(ScrollConfig{}, other) << writeText(other);
    for (const auto& other : std::vector<HyperKeyConfig>{{true, 57, true}, {false, 58, true}, {false, 57, false}})
        EXPECT_NE(HyperKeyConfig{}, other) << writeText(other);

    // Each field of the snapping section on its own.
    const nlohmann::json defaults = writeJson(WindowSnapConfig{});
    const nlohmann::json custom = writeJson(kCustomSnap);
    for (const auto& [key, value] : custom.items()) {
        nlohmann::json one = defaults;
        one[key] = value;
        auto other = readText<WindowSnapConfig>(one.dump());
        ASSERT_TRUE(other.ok());
        EXPECT_NE(*other, WindowSnapConfig{}) << key;
    }
}

}  // namespace
}  // namespace cvn
