#include "Corvane/Kit/CVNTheme.hpp"

#include <gtest/gtest.h>

#include "Corvane/Kit/HexColor.hpp"

namespace cvn {
namespace {

struct HexCase {
    const char* text;
    Rgba8 expected;
};

void PrintTo(const HexCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexColorTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColorTest, ReadsTheColourTheStringNames) {
    EXPECT_EQ(parseHexColor(GetParam().text), GetParam().expected) << GetParam().text;
}

constexpr Rgba8 kIndigo{99, 102, 241, 255};

INSTANTIATE_TEST_SUITE_P(
    Strings, HexColorTest,
    ::testing::Values(HexCase{"#10B981", {0x10, 0xB9, 0x81, 255}}, HexCase{"10B981", {0x10, 0xB9, 0x81, 255}},
                      HexCase{"  #a1b2c3\n", {0xA1, 0xB2, 0xC3, 255}}, HexCase{"#6366F180", {0x63, 0x66, 0xF1, 128}},
                      // Only the leading hexadecimal digits are read: 0x12345.
                      HexCase{"12345G", {0x01, 0x23, 0x45, 255}},
                      // Eight characters of which none is a digit read as 0, transparent black.
                      HexCase{"#GGGGGGGG", {0, 0, 0, 0}}, HexCase{"#FFF", kIndigo}, HexCase{"", kIndigo},
                      HexCase{"not a colour", kIndigo}, HexCase{"#1234567", kIndigo}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return "case" + std::to_string(info.index); });

TEST(CVNTheme, BrandAndSchemeColours) {
    EXPECT_EQ(colorFromHex("#10B981"), CVNTheme::emerald());
    EXPECT_EQ(colorFromHex("#FFF"), CVNTheme::indigo());
    EXPECT_EQ(colorFromHex("#6366F180").alpha(), 128);
    EXPECT_EQ(CVNTheme::indigoDeep(), QColor(0x4F, 0x46, 0xE5));
    EXPECT_EQ(CVNTheme::coral(), QColor(0xF4, 0x3F, 0x5E));
    EXPECT_EQ(CVNTheme::canvasBackground(ColorScheme::dark), QColor(0x0E, 0x11, 0x17));
    EXPECT_EQ(CVNTheme::canvasBackground(ColorScheme::light), QColor(0xF6, 0xF8, 0xFA));
    EXPECT_EQ(CVNTheme::surfaceBackground(ColorScheme::dark), QColor(0x16, 0x1B, 0x22));
    EXPECT_EQ(CVNTheme::surfaceBackground(ColorScheme::light), QColor(Qt::white));
    EXPECT_NEAR(CVNTheme::borderColor(ColorScheme::dark).alphaF(), 0.08, 0.005);
    EXPECT_EQ(CVNTheme::borderColor(ColorScheme::light).rgb(), QColor(Qt::black).rgb());

    const QLinearGradient g = CVNTheme::brandGradient(QRectF(0, 0, 100, 50));
    EXPECT_EQ(g.start(), QPointF(0, 0));
    EXPECT_EQ(g.finalStop(), QPointF(100, 50));
    ASSERT_EQ(g.stops().size(), 2);
    EXPECT_EQ(g.stops()[0].second, CVNTheme::indigo());
    EXPECT_EQ(g.stops()[1].second, CVNTheme::cyan());
}

TEST(CVNTheme, ContinuousCornersStayInsideTheRectAndClampTheRadius) {
    const QRectF r(0, 0, 40, 20);
    const QPainterPath path = continuousRoundedRect(r, 100);
    EXPECT_TRUE(r.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    // The corner itself is cut away, the middle of each side is not.
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(20, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 10)));
}

}  // namespace
}  // namespace cvn
